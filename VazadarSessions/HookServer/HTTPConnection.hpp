#pragma once
// One accepted connection of the hook server: reads, parses, has the server route each
// request, writes the responses, and defends against slow and oversized clients.
// Every call runs on the server queue.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "VazadarSessions/HookServer/HTTPRequestParser.hpp"
#include "VazadarSessions/HookServer/HTTPResponse.hpp"

namespace vazadar {

class HookServer;
class HookTransport;
class SerialQueue;

class HTTPConnection : public std::enable_shared_from_this<HTTPConnection> {
public:
    static constexpr size_t maxReadLength = 65536;
    // A buffer of this size or more without a complete request is refused.
    static constexpr size_t maxBufferedBytes = 2244613;
    static constexpr size_t maxLingerBodyBytes = 65536;

    HTTPConnection(std::shared_ptr<HookTransport> transport, std::weak_ptr<HookServer> server, std::shared_ptr<SerialQueue> queue,
                   uint64_t serial);

    void receiveNext();
    void processBuffer();
    void send(const HTTPResponse& response, bool close);
    void fail(int status, std::string_view reason);
    void reply(const HTTPResponse& response, bool close);
    void close();
    void transportEnded();
    void handle(HTTPRequest request);

    std::shared_ptr<HookTransport> transport;
    std::weak_ptr<HookServer> server;
    std::string buffer;
    HTTPParseProgress progress;
    double lastActivity;                     // monotonic seconds
    std::optional<double> requestStartedAt;  // monotonic seconds
    const uint64_t serial;
    bool trusted = false;
    bool isAdapter = false;
    bool headScreened = false;
    bool awaitingReply = false;
    bool holdsApproval = false;
    bool receiving = false;
    bool closing = false;
    bool peerDone = false;
    std::optional<size_t> lingerBytesLeft;
    std::optional<double> lingerSince;
    int pendingSends = 0;
    bool closed = false;

private:
    void didReceive(std::optional<std::string> data, bool isComplete, bool failed);
    void didSend(bool failed);
    void endCheck();
    void finish();

    std::shared_ptr<SerialQueue> queue_;
};

}  // namespace vazadar
