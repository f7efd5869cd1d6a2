#pragma once
// One HTTPS exchange per call: TLS verified against the system trust store (plus an optional
// extra anchor, for tests), SNI and the host name checked, no proxy, no cookies, no cache, a
// 3xx handed back like any status (never followed), the body limit enforced while reading and
// one deadline for the whole call. Verification cannot be turned off.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    enum class Failure { invalidURL, offline, connection, tls, timedOut, tooLarge, malformed };

    explicit HTTPSClient(Options options = {}) : options_(std::move(options)) {}

    // Runs the exchange on a private io_context and waits for it.
    std::expected<Response, Failure> fetch(const Request& request) const;

private:
    Options options_;
};

}  // namespace vazadar
