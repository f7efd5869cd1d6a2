#pragma once
// The one runner of the tools the updater drives (tar, xdg-open, the relaunched program):
// standard output collected, standard error dropped, a failure or a non-zero exit turned into
// an update error naming the tool. Every run has a time-out: a hung tool never holds the
// updater busy.
#include <expected>
#include <string>
#include <vector>

#include "VazadarUpdates/State/UpdateFailure.hpp"

namespace vazadar {

class UpdateProcess {
public:
    UpdateProcess() = delete;

    // Seconds between SIGTERM and SIGKILL once the time-out has passed.
    static constexpr double terminateGrace = 1.0;

    // The launch error unchanged; "<name> failed (<status>)" for a non-zero exit; "<name> did
    // not finish within <T> s; terminated pid <pid>" when the tool or the reading of its
    // output outlasts `timeout`. Blocks; any thread.
    static std::expected<std::string, UpdateFailure> run(const std::string& executable, const std::vector<std::string>& arguments,
                                                         double timeout);

    // 30 as "30.0", 2.5 as "2.5".
    static std::string secondsText(double seconds);
};

}  // namespace vazadar
