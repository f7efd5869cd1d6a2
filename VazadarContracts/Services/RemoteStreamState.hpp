#pragma once
// The state of a remote host's event stream.
#include <string>

namespace vazadar {

struct RemoteStreamState {
    enum class Kind { disconnected, connecting, connected, stopped };
    Kind kind = Kind::stopped;
    double retryIn = 0;  // disconnected only
    std::string reason;  // disconnected only

    static RemoteStreamState disconnected(double retryIn, std::string reason) {
        return {Kind::disconnected, retryIn, std::move(reason)};
    }
    static RemoteStreamState connecting() { return {Kind::connecting, 0, {}}; }
    static RemoteStreamState connected() { return {Kind::connected, 0, {}}; }
    static RemoteStreamState stopped() { return {}; }

    bool operator==(const RemoteStreamState&) const = default;
};

}  // namespace vazadar
