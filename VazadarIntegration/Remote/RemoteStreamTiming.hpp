#pragma once
// The waits of a remote event stream.
#include "VazadarIntegration/Remote/RemoteStreamBackoff.hpp"

namespace vazadar {

struct RemoteStreamTiming {
    // How long a silent process runs before it counts as connected.
    double connectedAfter = 3;
    // How long after the exit the pipes may take to end.
    double exitGrace = 0.25;
    RemoteStreamBackoff backoff{};
};

}  // namespace vazadar
