#pragma once
// One accepted connection of the hook server: its routes, the adapter API's connections (kept
// alive between requests, each send watched) and the held approvals. Every call runs on the
// server queue.
#include <cstdint>
#include <memory>
#include <optional>

#include "VazadarSessions/HookServer/HTTPServerConnection.hpp"

namespace vazadar {

class HookServer;

class HTTPConnection final : public HTTPServerConnection {
public:
    HTTPConnection(std::shared_ptr<HookTransport> transport, std::weak_ptr<HookServer> server, std::shared_ptr<SerialQueue> queue,
                   uint64_t serial);

    std::weak_ptr<HookServer> server;
    bool isAdapter = false;

private:
    double now() const override;
    std::optional<HTTPResponse> screenHead(const HTTPRequestHead& head) override;
    void route(HTTPRequest request) override;
    void refused() override;
    void sending() override;
    void ended() override;
    std::shared_ptr<HTTPConnection> self() { return std::static_pointer_cast<HTTPConnection>(shared_from_this()); }
};

}  // namespace vazadar
