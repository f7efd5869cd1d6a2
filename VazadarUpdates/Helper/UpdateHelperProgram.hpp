#pragma once
// The update helper's program: checks the hand-off, waits for the application to quit,
// re-checks the installed tree and the candidate, exchanges them, relaunches the application
// and waits for its launch acknowledgement; on failure keeps or restores the previous tree,
// writes failure.txt, opens the download page and shows an alert. Exit status 0, 1 or 2.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "VazadarUpdates/State/UpdateFailure.hpp"

namespace vazadar {

class UpdateHelperSurface;

struct UpdateHelperProgram {
    struct Environment {
        UpdateHelperSurface* surface = nullptr;
        // The channel's install folder (entry 3 must name it).
        std::filesystem::path installedAppPath;
        std::function<bool(int32_t)> isRunning;
        // Starts <installed>/bin/vazadar --update-ack <acknowledgement>, not waiting for it.
        std::function<std::expected<void, UpdateFailure>(const std::filesystem::path&, const std::filesystem::path&)> relaunch;
        std::function<void()> openDownloadPage;
        int quitAttempts = 300;
        int launchAttempts = 300;
        double pumpSeconds = 0.1;

        // The real process checks, relaunch and xdg-open.
        static Environment standard(UpdateHelperSurface& surface);
    };

    static constexpr std::string_view alertTitle = "Vazadar update failed";

    static int run(const std::vector<std::string>& entries, const Environment& environment);
};

}  // namespace vazadar
