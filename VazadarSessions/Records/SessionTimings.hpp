#pragma once

namespace vazadar {

// Time windows, in seconds, of the activity rule and of record upkeep.
struct SessionTimings {
    double streamingWindow = 0;
    double doneDecay = 0;
    double startingWindow = 0;
    double staleBusyAfter = 0;
    double staleIdleAfter = 0;
    double removeAfter = 0;
    double subagentForgetAfter = 0;

    bool operator==(const SessionTimings&) const = default;
};

}  // namespace vazadar
