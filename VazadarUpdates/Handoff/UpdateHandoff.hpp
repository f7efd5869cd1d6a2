#pragma once
// The application's side of the hand-off: copies the update helper into the cache, releases
// the keypad, writes the quit acknowledgement and starts the helper copy without waiting.
// The command line goes through the helper's own parser first, so the application never quits
// for a helper that would refuse it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "VazadarUpdates/State/UpdateFailure.hpp"

namespace vazadar {

struct UpdateWorkspace;

struct UpdateHandoff {
    struct Request {
        // <prefix>/libexec/vazadar/vazadar-update-helper of the running install.
        std::filesystem::path helperSource;
        int32_t applicationPID = 0;
        std::filesystem::path candidate;
        std::filesystem::path installed;
        std::string version;
        std::filesystem::path mountPoint;
        std::string identity;
        std::filesystem::path snapshot;
        // Hands the keypad back; its failure ends the hand-off.
        std::function<std::expected<void, UpdateFailure>()> releaseKeypad;
    };

    // The helper's pid once it runs.
    static std::expected<int32_t, UpdateFailure> start(const Request& request, const UpdateWorkspace& workspace);
};

}  // namespace vazadar
