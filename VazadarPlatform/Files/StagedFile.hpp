#pragma once
// A new file written and synced beside its target under a fresh name, then either renamed
// onto the target (the folder synced after) or removed. Errors are errno.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>

namespace vazadar {

class StagedFile {
public:
    // "." + the target's name + "." + an upper-case UUID + ".tmp", created exclusively with
    // `mode`; a failed write removes it again.
    static std::expected<StagedFile, int> create(const std::filesystem::path& target, std::string_view bytes,
                                                 uint32_t mode = 0600);
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    ~StagedFile();  // discards an uncommitted file

    const std::filesystem::path& path() const { return path_; }
    // rename(2) onto the target, then fsync of its folder.
    std::expected<void, int> commit();
    // Unlinks the file when still there; failures ignored.
    void discard();

private:
    StagedFile(std::filesystem::path path, std::filesystem::path target) : path_(std::move(path)), target_(std::move(target)) {}
    std::filesystem::path path_, target_;
    bool pending_ = true;
};

// unlink(2), then fsync of the folder; errno on failure.
std::expected<void, int> removeFileSyncingFolder(const std::filesystem::path& path);

}  // namespace vazadar
