#pragma once
// One accepted connection of a local HTTP server: reads and parses requests, hands each to the
// server's routes (the subclass), writes the responses in order, keeps the connection open
// between requests when a route says so, and defends against slow and oversized clients (the
// server's sweep ends those by the times kept here). A request whose answer comes later holds
// the requests behind it. A head the server refuses is answered at once and a small body behind
// it is read before the connection closes. Every call runs on the server queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarSessions/HookServer/HTTPRequestParser.hpp"
#include "VazadarSessions/HookServer/HTTPResponse.hpp"

namespace vazadar {

class HookTransport;
class SerialQueue;

class HTTPServerConnection : public std::enable_shared_from_this<HTTPServerConnection> {
public:
    static constexpr size_t maxReadLength = 65536;
    // A buffer of this size or more without a complete request is refused.
    static constexpr size_t maxBufferedBytes = 2244613;
    static constexpr size_t maxLingerBodyBytes = 65536;

    using Reply = std::function<void(HTTPResponse)>;

    virtual ~HTTPServerConnection() = default;

    // Starts the transport and the first read.
    void start();
    void receiveNext();
    void processBuffer();
    void send(const HTTPResponse& response, bool close);
    // The answer of a request that awaited one.
    void reply(const HTTPResponse& response, bool close);
    // Ends the connection without a response.
    void close();

    std::shared_ptr<HookTransport> transport;
    std::string buffer;
    HTTPParseProgress progress;
    double lastActivity;                     // the server's clock, in seconds
    std::optional<double> requestStartedAt;  // the server's clock, in seconds
    const uint64_t serial;
    bool trusted = false;
    bool headScreened = false;
    bool awaitingReply = false;
    // While a held request awaits its answer, the connection reads on: a peer that ends or
    // overfills it closes the connection.
    bool holdingReply = false;
    bool receiving = false;
    bool closing = false;
    bool peerDone = false;
    std::optional<size_t> lingerBytesLeft;
    std::optional<double> lingerSince;
    int pendingSends = 0;
    bool closed = false;

protected:
    // `pipelinesAfterClose`: requests already buffered behind one whose response closes the
    // connection are still answered.
    HTTPServerConnection(std::shared_ptr<HookTransport> transport, std::shared_ptr<SerialQueue> queue, uint64_t serial,
                         double now, bool pipelinesAfterClose);

    // The server's clock, in seconds.
    virtual double now() const = 0;
    // A refusal of the request whose head just arrived, before its body is read.
    virtual std::optional<HTTPResponse> screenHead(const HTTPRequestHead&) { return std::nullopt; }
    // Routes one request: sends its response, or awaits one (`awaitReply`).
    virtual void route(HTTPRequest request) = 0;
    // The parser refused a request; its error response follows.
    virtual void refused() {}
    // A response is about to go to the transport.
    virtual void sending() {}
    // Once, when the connection has closed.
    virtual void ended() = 0;

    // The answer comes later through `replier`; `holding` reads on meanwhile.
    void awaitReply(bool holding);
    // The closure that delivers the later answer; it holds the connection weakly.
    Reply replier(bool closeAfter);
    SerialQueue& queue() const { return *queue_; }

private:
    void didReceive(std::optional<std::string> data, bool isComplete, bool failed);
    void didSend(bool failed);
    void fail(int status, std::string_view reason);
    void endCheck();
    void finish();

    std::shared_ptr<SerialQueue> queue_;
    const bool pipelinesAfterClose_;
};

}  // namespace vazadar
