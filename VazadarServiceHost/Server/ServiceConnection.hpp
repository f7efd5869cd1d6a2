#pragma once
// One client of the services socket: reads its bytes without blocking, splits them into
// lines, hands the first to the hand-shake and the rest to the server as requests, queues and
// writes replies within the wire budget, and closes once. Everything runs on the server's queue.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarServiceHost/Server/AuthenticatedPeer.hpp"

namespace vazadar {

class FDTransport;
class SerialQueue;
class ServicesServer;

class ServiceConnection : public std::enable_shared_from_this<ServiceConnection> {
public:
    // `fd` is an accepted, non-blocking, close-on-exec socket.
    ServiceConnection(UniqueFD fd, std::weak_ptr<ServicesServer> server, SerialQueue& queue);
    ~ServiceConnection();
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;

    // Starts reading. Once.
    void start();
    // Queues one line (without its line feed). A line over the wire budget is replaced by the
    // JSON-RPC error that carries its "id", or closes the connection when it has none; a
    // queue that would pass the budget closes it too.
    void send(std::string_view line);
    // Sends the error line, then closes; bytes the socket did not take are dropped.
    void refuse(std::string_view code, std::string_view message);
    // Drops unwritten output and closes the socket, then tells the server. Once.
    void close();

    bool isClosed() const { return closed_; }
    int descriptor() const;
    const std::optional<AuthenticatedPeer>& peer() const { return peer_; }
    void authenticate(AuthenticatedPeer peer) { peer_ = std::move(peer); }

private:
    void readNext();
    void received(std::string bytes);
    // Handles every complete line in order; closes on a non-UTF-8 line or an unfinished one
    // over the inbound limit.
    void consumeLines();
    void handleLine(const std::string& line);

    std::shared_ptr<FDTransport> transport_;
    std::weak_ptr<ServicesServer> server_;
    SerialQueue& queue_;
    std::string buffer_;
    // Bytes of buffer_ already searched for a line feed.
    size_t scanned_ = 0;
    bool started_ = false;
    bool closed_ = false;
    std::optional<AuthenticatedPeer> peer_;
};

}  // namespace vazadar
