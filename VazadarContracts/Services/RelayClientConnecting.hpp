#pragma once
// The relay's network client.
#include <string>

namespace vazadar {

class RelayClientConnecting {
public:
    virtual ~RelayClientConnecting();

    // Sends "host_register" with the computer id, fingerprint and name on the live socket.
    virtual void sendHostRegister() = 0;
    // Closes a running socket with 1001 and the reason, then connects again.
    virtual void reconnect(const std::string& reason) = 0;
    virtual void stop() = 0;
};

}  // namespace vazadar
