#include "VazadarServiceHost/Files/OpenedPath.hpp"

#include <cerrno>
#include <string_view>

#include "VazadarPlatform/Base/TextSplit.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "VazadarPlatform/Files/FolderWalk.hpp"

namespace vazadar {

namespace {

// A path below one of the system's top folders is walked below where that folder resolves
// to, at most one prefix replaced.
std::string canonicalPrefix(const std::string& path) {
    for (const std::string prefix : {"/var", "/tmp", "/etc"}) {
        if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0 || path[prefix.size()] != '/')
            continue;
        auto resolved = resolvedRealPath(prefix.c_str());
        if (!resolved) continue;
        return *resolved + path.substr(prefix.size());
    }
    return path;
}

}  // namespace

std::expected<OpenedPath, int> OpenedPath::open(const std::string& rawPath, bool directory, const FileAccessHooks& hooks) {
    if (rawPath.empty() || rawPath.front() != '/' || rawPath.find('\0') != std::string::npos) return std::unexpected(EINVAL);
    for (const auto& component : splitKeepingEmpty(rawPath, '/'))
        if (component == "..") return std::unexpected(EINVAL);
    const std::string path = canonicalPrefix(rawPath);

    OpenedPath opened;
    for (auto& component : splitKeepingEmpty(path, '/'))
        if (!component.empty() && component != "." && component != "..") opened.components_.push_back(std::move(component));
    if (!directory && opened.components_.empty()) return std::unexpected(EINVAL);

    auto root = openFolder("/", true);
    if (!root) return std::unexpected(root.error());
    opened.descriptors_.push_back(std::move(*root));

    std::string openedSoFar;
    for (size_t i = 0; i < opened.components_.size(); ++i) {
        const auto& component = opened.components_[i];
        openedSoFar += "/" + component;
        if (hooks.beforeOpenComponent) hooks.beforeOpenComponent(openedSoFar);
        const bool fileComponent = !directory && i + 1 == opened.components_.size();
        if (fileComponent) {
            auto file = RegularFile::openAt(opened.directoryDescriptor(), component);
            if (!file) {
                const int error = file.error().errnoValue != 0 ? file.error().errnoValue : EINVAL;
                opened.close();
                return std::unexpected(error);
            }
            opened.file_ = std::move(*file);
        } else {
            auto next = openFolderAt(opened.directoryDescriptor(), component);
            if (!next) {
                opened.close();
                return std::unexpected(next.error());
            }
            opened.descriptors_.push_back(std::move(*next));
        }
    }
    opened.directoryCount_ = opened.components_.size() - (directory ? 0 : 1);
    if (!opened.verify()) {
        opened.close();
        return std::unexpected(ESTALE);
    }
    return opened;
}

std::expected<void, int> OpenedPath::verify() const {
    if (descriptors_.size() < directoryCount_ + 1) return std::unexpected(ESTALE);
    for (size_t i = 0; i < directoryCount_; ++i) {
        auto named = EntryStatus::ofEntry(descriptors_[i].get(), components_[i]);
        auto held = EntryStatus::ofDescriptor(descriptors_[i + 1].get());
        if (!named || !held || named->kind != EntryStatus::Kind::directory || named->device != held->device ||
            named->inode != held->inode)
            return std::unexpected(ESTALE);
    }
    return {};
}

void OpenedPath::close() {
    if (file_) {
        file_->close();
        file_.reset();
    }
    while (!descriptors_.empty()) descriptors_.pop_back();
}

}  // namespace vazadar
