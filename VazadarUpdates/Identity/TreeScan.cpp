#include "VazadarUpdates/Identity/TreeScan.hpp"

#include <algorithm>
#include <functional>

#include "VazadarPlatform/Base/Hex.hpp"
#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Crypto/SHA256Hasher.hpp"
#include "VazadarPlatform/Files/DirectoryStream.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Files/FolderWalk.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"

namespace vazadar {

namespace {

constexpr uint32_t setIDBits = 06000;

const UpdateError onlyRegular = UpdateError::invalid("Only regular files and directories are allowed inside replacement bundles");
const UpdateError overLimit = UpdateError::invalid("Expanded app exceeds update staging limit");

std::expected<std::string, UpdateFailure> hashOf(const RegularFile& file) {
    SHA256Hasher hasher;
    std::string buffer(1048576, '\0');
    uint64_t offset = 0;
    while (true) {
        auto count = file.readInto(offset, buffer.data(), buffer.size());
        if (!count) return std::unexpected(SystemFailure{"errno", count.error()});
        if (*count == 0) break;
        hasher.update(std::string_view(buffer.data(), *count));
        offset += *count;
    }
    auto digest = hasher.finish();
    if (!digest) return std::unexpected(SystemFailure{"crypto", 0});
    return lowercaseHex(*digest);
}

}  // namespace

std::expected<std::vector<TreeEntry>, UpdateFailure> TreeScan::scan(const std::filesystem::path& root, int64_t byteLimit) const {
    auto top = openFolderPath(root);
    if (!top) return std::unexpected(SystemFailure{"errno", top.error()});
    std::vector<TreeEntry> entries;
    int64_t total = 0;
    std::function<std::optional<UpdateFailure>(int, const std::string&)> walk = [&](int folder, const std::string& prefix) -> std::optional<UpdateFailure> {
        auto listed = DirectoryStream::names(folder);
        if (!listed) return SystemFailure{"errno", listed.error()};
        auto names = std::move(*listed);
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            const std::string path = prefix.empty() ? name : prefix + "/" + name;
            if (excluded.contains(path)) continue;
            if (entries.size() >= maximumEntries) return overLimit;
            auto status = EntryStatus::ofEntry(folder, name);
            if (!status) return SystemFailure{"errno", status.error()};
            if ((status->kind != EntryStatus::Kind::regular && status->kind != EntryStatus::Kind::directory) ||
                (status->permissions & setIDBits))
                return onlyRegular;
            TreeEntry entry{path, status->kind == EntryStatus::Kind::directory, status->permissions & 0777, 0, {}, status->owner,
                            status->device};
            if (entry.directory) {
                entries.push_back(entry);
                auto inner = openFolderAt(folder, name);
                if (!inner) return SystemFailure{"errno", inner.error()};
                if (auto failure = walk(inner->get(), path)) return failure;
                continue;
            }
            auto file = RegularFile::openAt(folder, name);
            if (!file) return onlyRegular;
            entry.size = file->revision().size;
            total += entry.size;
            if (total > byteLimit) return overLimit;
            if (hashFiles) {
                auto digest = hashOf(*file);
                if (!digest) return digest.error();
                entry.sha256 = std::move(*digest);
            }
            entries.push_back(std::move(entry));
        }
        return std::nullopt;
    };
    if (auto failure = walk(top->get(), "")) return std::unexpected(*failure);
    std::sort(entries.begin(), entries.end(), [](const TreeEntry& a, const TreeEntry& b) { return a.path < b.path; });
    return entries;
}

}  // namespace vazadar
