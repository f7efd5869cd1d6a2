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

    // Resolving every link of the absolute path changes nothing.
    static bool isLinkFree(const std::filesystem::path& path);

    static constexpr std::string_view downloadName = "update.tar.gz";
    static constexpr std::string_view envelopeName = "status.envelope";

private:
    std::expected<int64_t, UpdateFailure> freeSpaceOr(std::optional<int64_t> given) const;
};

}  // namespace vazadar
