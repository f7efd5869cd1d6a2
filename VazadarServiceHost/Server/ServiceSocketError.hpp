#pragma once
// Why the services socket could not be set up; start-up prints the description and ends.
#include <string>

namespace vazadar {

struct ServiceSocketError {
    std::string message;

    // "services socket: " followed by the message.
    std::string description() const { return "services socket: " + message; }
    bool operator==(const ServiceSocketError&) const = default;
};

}  // namespace vazadar
