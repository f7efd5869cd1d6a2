#pragma once
// Hook server holds and time-outs that a loaded machine never runs out of: held requests stay
// held, and slow clients and handlers are waited for. Tests of a limit set that one short.
#include "VazadarSessions/HookServer/HookServerOptions.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

inline void lengthenHookServerLimits(HookServerOptions& options) {
    options.approvalHold = neverTimesOut;
    options.questionHold = neverTimesOut;
    options.headTimeLimit = neverTimesOut;
    options.bodyTimeLimit = neverTimesOut;
    options.controlReplyTimeout = neverTimesOut;
    options.testControlReplyTimeout = neverTimesOut;
    options.adapterReplyTimeout = neverTimesOut;
    options.adapterSendCheck = neverTimesOut;
}

}  // namespace vazadar::testing
