#pragma once
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "VazadarDevice/Sim/KeypadSim.hpp"
#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Tasks/WakeEvent.hpp"

namespace vazadar {

// Serves a KeypadSim on a listening SOCK_SEQPACKET Unix socket, one connection at a time.
class KeypadSimServer {
public:
    KeypadSimServer(std::shared_ptr<KeypadSim> sim, std::filesystem::path socketPath);
    ~KeypadSimServer();
    // Binds (refusing a path that exists and is not a stale socket) and accepts until stop().
    std::expected<void, std::string> start();
    void stop();

private:
    std::shared_ptr<KeypadSim> sim_;
    std::filesystem::path path_;
    UniqueFD listenFD_;
    WakeEvent wake_;
    std::thread thread_;
};

}  // namespace vazadar
