#pragma once
// One HTTP POST exchange for the telemetry sender: the request goes out as given, a redirect is
// handed back like any status, and the completion runs once on the transport's own thread.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vazadar {

class TelemetryTransport {
public:
    // Replies are read up to this many bytes; a larger one fails the exchange. Above the 4096
    // bytes the sender parses, so a large 200 is still seen as accepted.
    static constexpr size_t maxReplyBytes = 64 * 1024;

    struct Request {
        std::string url;
        std::string userAgent;
        std::string body;
        // Seconds for the whole exchange.
        double timeout = 20;
    };
    struct Response {
        unsigned status = 0;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
    };
    // Nothing: a transport error, a time-out, a cancelled exchange or a reply that is not HTTP.
    using Completion = std::function<void(std::optional<Response>)>;

    virtual ~TelemetryTransport() = default;
    virtual void post(Request request, Completion completion) = 0;
    // Ends every running exchange; their completions see nothing.
    virtual void cancelAll() = 0;
};

}  // namespace vazadar
