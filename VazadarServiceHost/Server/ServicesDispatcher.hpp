#pragma once
// What the services server needs of its dispatcher. Every call runs on the server's queue,
// one at a time.
#include <string>

#include "VazadarServiceHost/Server/AuthenticatedPeer.hpp"
#include "VazadarServiceHost/Server/DispatchOutcome.hpp"

namespace vazadar {

class ServicesDispatcher {
public:
    virtual ~ServicesDispatcher() = default;

    // One request line (without its line feed) of an authenticated connection.
    virtual DispatchOutcome dispatch(const std::string& line, const AuthenticatedPeer& peer) = 0;
    // The reply line for the parked call of `key` that fired; empty: nothing to send.
    virtual std::string wake(const std::string& key) = 0;
    // An authenticated connection has closed.
    virtual void connectionClosed(const AuthenticatedPeer&) {}
};

}  // namespace vazadar
