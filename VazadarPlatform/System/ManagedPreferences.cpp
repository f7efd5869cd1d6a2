#include "VazadarPlatform/System/ManagedPreferences.hpp"

#include <cerrno>
#include <mutex>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {
constexpr size_t kMaximumBytes = 1024 * 1024;
std::mutex errorMutex;
}  // namespace

ManagedPreferences::ManagedPreferences() : file_(AppPaths::managedPreferencesFile()) {}
ManagedPreferences::ManagedPreferences(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<JSON> ManagedPreferences::load() const {
    auto refuse = [&](std::string why) -> std::optional<JSON> {
        std::lock_guard lock(errorMutex);
        lastError_ = "The managed preferences " + file_.string() + " " + why + "; nothing is enforced.";
        return std::nullopt;
    };
    auto file = RegularFile::open(file_);
    if (!file) {
        const int e = file.error().errnoValue;
        switch (file.error().step) {
            case RegularFile::OpenError::Step::open:
                if (e == ENOENT || e == ENOTDIR) {
                    std::lock_guard lock(errorMutex);
                    lastError_.clear();
                    return std::nullopt;
                }
                return refuse(e == ELOOP ? "are a link" : "cannot be opened");
            case RegularFile::OpenError::Step::stat: return refuse("cannot be examined");
            case RegularFile::OpenError::Step::notRegular: return refuse("are not a regular file");
        }
    }
    // Only the administrator (or this user, for a development setup) may have written it.
    if (file->owner() != 0 && file->owner() != effectiveUserID()) return refuse("belong to another user");
    if ((file->revision().mode & 022) != 0) return refuse("are writable by others");
    if (static_cast<uint64_t>(file->revision().size) > kMaximumBytes) return refuse("are too large");
    auto bytes = file->read(0, static_cast<size_t>(file->revision().size)).value_or(std::string());
    auto tree = parseJSON(bytes);
    if (!tree || !tree->is_object()) return refuse("are not a JSON object");
    std::lock_guard lock(errorMutex);
    lastError_.clear();
    return std::move(*tree);
}

std::optional<JSON> ManagedPreferences::value(std::string_view key) const {
    auto all = load();
    if (!all) return std::nullopt;
    auto it = all->find(std::string(key));
    if (it == all->end() || it->is_null()) return std::nullopt;
    return *it;
}

std::string ManagedPreferences::lastError() const {
    std::lock_guard lock(errorMutex);
    return lastError_;
}

bool ManagedPreferences::isForced(std::string_view key) const { return value(key).has_value(); }

}  // namespace vazadar
