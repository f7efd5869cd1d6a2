#pragma once
// A phone enrolled for the relay.
#include <string>

namespace vazadar {

struct EnrolledRelayRoute {
    std::string phoneID;
    bool active = false;

    bool operator==(const EnrolledRelayRoute&) const = default;
};

}  // namespace vazadar
