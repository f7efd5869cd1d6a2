#pragma once
// The private updater cache: one folder of the user, admitted artifacts held within a byte
// budget and a free-space reserve, every operation first proving the folder is still private
// and reached through no link; nothing outside it is ever removed.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

#include "VazadarUpdates/State/UpdateFailure.hpp"

namespace vazadar {

struct UpdateRelease;

struct UpdateWorkspace {
    static constexpr int64_t standardBudget = 268435456;
    static constexpr int64_t standardExpandedLimit = 536870912;
    static constexpr int64_t standardReserve = 67108864;
    static constexpr double handOffFileAge = 300;

    std::filesystem::path root;
    int64_t budget = standardBudget;
    int64_t expandedLimit = standardExpandedLimit;
    int64_t reserve = standardReserve;

    // <Application Support>/Updates/Cache.
    static UpdateWorkspace standard();

    std::expected<void, UpdateFailure> validateRoot() const;
    std::expected<void, UpdateFailure> prepare() const;
    std::expected<int64_t, UpdateFailure> availableCapacity(const std::optional<std::filesystem::path>& path = std::nullopt) const;
    std::expected<int64_t, UpdateFailure> usedBytes() const;
    // The root's download file after the budget and space checks and a clean-up.
    std::expected<std::filesystem::path, UpdateFailure> prepareDownload(int64_t size, std::optional<int64_t> freeSpace = std::nullopt) const;
    std::expected<void, UpdateFailure> reserveSpace(int64_t additional, std::optional<int64_t> freeSpace = std::nullopt) const;
    std::expected<void, UpdateFailure> checkStagingSpace(const std::filesystem::path& app, std::optional<int64_t> freeSpace = std::nullopt) const;
    // Total bytes of the regular files below `app`, refusing links, special files and trees
    // past 10,000 entries or `limit` bytes.
    static std::expected<int64_t, UpdateFailure> expandedSize(const std::filesystem::path& app, int64_t limit);
    std::expected<void, UpdateFailure> removeDownload(const std::filesystem::path& path) const;
    std::expected<void, UpdateFailure> cleanUp() const;
    std::expected<std::filesystem::path, UpdateFailure> makeMountPoint() const;

    // A private, read-only (0400) copy of the installer made from one open descriptor and
    // verified again: `verified-<UUID>.tar.gz` in the root.
    std::expected<std::filesystem::path, UpdateFailure> makeImmutableSnapshot(const std::filesystem::path& installer,
                                                                              const UpdateRelease& release) const;
    std::expected<void, UpdateFailure> validateSnapshot(const std::filesystem::path& snapshot) const;
    std::expected<void, UpdateFailure> removeSnapshot(const std::filesystem::path& snapshot) const;
    // The snapshot re-hashed against the release, unpacked by tar into `mountPoint` and made
    // read-only; refused when it holds a link, a special or set-id file, or too much.
    std::expected<void, UpdateFailure> attachSnapshot(const std::filesystem::path& snapshot, const UpdateRelease& release,
                                                      const std::filesystem::path& mountPoint) const;
    // The unpacked tree is ours, read-only, on the cache's device, and holds the candidate.
    std::expected<void, UpdateFailure> verifyMount(const std::filesystem::path& mountPoint, const std::filesystem::path& candidate,
                                                   const std::string& candidateName) const;
    // Write bits back and the unpacked tree removed; false on any error.
    static bool detach(const std::filesystem::path& mountPoint);

    static constexpr double extractTimeout = 60;

    // Resolving every link of the absolute path changes nothing.
    static bool isLinkFree(const std::filesystem::path& path);

    static constexpr std::string_view downloadName = "update.tar.gz";
    static constexpr std::string_view envelopeName = "status.envelope";

private:
    std::expected<int64_t, UpdateFailure> freeSpaceOr(std::optional<int64_t> given) const;
};

}  // namespace vazadar
