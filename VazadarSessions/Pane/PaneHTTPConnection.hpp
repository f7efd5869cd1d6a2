#pragma once
// One accepted connection of the pane endpoint: the endpoint's routes, the client's process and
// the visibility it subscribed with. A held poll or a pending input holds the requests behind
// it; the server's sweep ends slow and idle connections. Every call runs on the endpoint queue.
#include <cstdint>
#include <memory>
#include <optional>

#include "VazadarSessions/HookServer/HTTPServerConnection.hpp"
#include "VazadarSessions/Pane/SubscriberVisibility.hpp"

namespace vazadar {

class PaneEndpointServer;

class PaneHTTPConnection final : public HTTPServerConnection {
public:
    PaneHTTPConnection(std::shared_ptr<HookTransport> transport, std::weak_ptr<PaneEndpointServer> server,
                       std::shared_ptr<SerialQueue> queue, uint64_t serial, std::optional<int32_t> peerPID, double now);

    std::shared_ptr<PaneHTTPConnection> self() { return std::static_pointer_cast<PaneHTTPConnection>(shared_from_this()); }

    std::weak_ptr<PaneEndpointServer> server;
    const std::optional<int32_t> peerPID;
    std::optional<SubscriberVisibility> visibility;

private:
    double now() const override;
    void route(HTTPRequest request) override;
    void ended() override;
};

}  // namespace vazadar
