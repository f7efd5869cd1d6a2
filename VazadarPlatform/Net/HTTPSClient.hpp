#pragma once
// One HTTPS exchange per call: TLS verified against the system trust store (plus an optional
// extra anchor, for tests), SNI and the host name checked, no proxy, no cookies, no cache, a
// 3xx handed back like any status (never followed), the body limit enforced while reading and
// one deadline for the whole call. Verification cannot be turned off.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "VazadarPlatform/Net/TLSClientSetup.hpp"

namespace vazadar {

class HTTPSClient {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    using Options = TLSClientOptions;

    struct Request {
        std::string method = "GET";
        // "https://host[:port]/path?query"; anything else fails with `invalidURL`.
        std::string url;
        Headers headers;
        std::optional<std::string> body;
        size_t bodyLimit = 1024 * 1024;
        double timeout = 10;
    };

    struct Response {
        unsigned status = 0;
        // In the order received.
        Headers headers;
        std::string body;
    };

    // `offline`: the host name did not resolve, or the network or host is unreachable.
    enum class Failure { invalidURL, offline, connection, tls, timedOut, tooLarge, malformed, cancelled };
    using Result = std::expected<Response, Failure>;
    using Completion = std::function<void(Result)>;

    // A running exchange.
    class Exchange {
    public:
        virtual ~Exchange() = default;
        // Ends the exchange; its completion sees `cancelled` unless it has already run. Safe
        // from any thread.
        virtual void cancel() = 0;
    };

    // Reads the trust store once, here; every exchange shares the result.
    explicit HTTPSClient(Options options = {});

    // Runs the exchange on a private io_context and waits for it.
    Result fetch(const Request& request) const;
    // Starts the exchange on `io`; the completion runs once, on the thread running `io`.
    std::shared_ptr<Exchange> start(boost::asio::io_context& io, Request request, Completion completion) const;

private:
    Options options_;
    // Null when the extra anchor is unreadable.
    std::shared_ptr<boost::asio::ssl::context> context_;
};

}  // namespace vazadar
