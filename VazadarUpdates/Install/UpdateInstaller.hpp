#pragma once
// Puts a verified replacement tree in the place of the installed one without ever leaving the
// install folder empty: the replacement is copied into a private stage beside it, checked
// there, exchanged with the installed tree in one step, and exchanged back when the step after
// the exchange fails.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "VazadarUpdates/State/UpdateFailure.hpp"

namespace vazadar {

struct UpdateInstaller {
    using Path = std::filesystem::path;

    std::function<std::expected<void, UpdateFailure>(const Path&, const Path&)> copy;
    int64_t expandedLimit = 536870912;
    std::function<std::expected<int64_t, UpdateFailure>(const Path&)> availableCapacity;
    std::function<std::expected<void, UpdateFailure>(const Path&)> verify;

    static constexpr std::string_view stagePrefix = ".Vazadar-stage-";
    static constexpr int64_t stagingReserve = 67108864;

    // The in-process tree copy, the workspace's free-space measurement and the candidate
    // check of `version` against `identity` (the running install's when absent).
    static UpdateInstaller standard(std::string version, std::optional<std::string> identity);

    // The rollback copy's path (the stage followed by the bundle name).
    std::expected<Path, UpdateFailure> replace(const Path& candidate, const Path& installed, const Path& cache, const std::string& bundleName,
                                               const std::function<std::expected<void, UpdateFailure>(const Path&)>& afterSwap) const;

    static std::expected<void, UpdateFailure> verifyCandidate(const Path& bundle, const std::string& version,
                                                              const std::optional<std::string>& identity);
    static void removeRollbackCopy(const Path& rollback);
    static std::expected<void, UpdateFailure> requireSameVolume(const Path& a, const Path& b);
    static std::expected<void, UpdateFailure> swapItems(const Path& a, const Path& b);
};

}  // namespace vazadar
