#pragma once
// Reaches into a services server for tests: how many connections it holds.
#include <cstddef>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarServiceHost/Server/ServicesServer.hpp"

namespace vazadar {

class ServicesServerTestAccess {
public:
    static size_t connectionCount(ServicesServer& server) {
        return server.queue().sync([&] { return server.connections_.size(); });
    }
};

}  // namespace vazadar
