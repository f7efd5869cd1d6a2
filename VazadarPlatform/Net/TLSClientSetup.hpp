#pragma once
// What the HTTPS client and the secure WebSocket share: their options, the reading of an
// https/wss URL into host, port and request target, and a TLS client context that verifies
// peers against the system trust store (plus an optional extra anchor).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/ssl/context.hpp>

struct ssl_st;

namespace vazadar {

struct TLSClientOptions {
    // PEM certificates trusted in addition to the system's.
    std::optional<std::string> extraTrustAnchorPEM;
    // Connect to 127.0.0.1 on this port instead of resolving the host (the host name is still
    // sent and checked).
    std::optional<uint16_t> connectToLoopbackPort;
};

struct TLSTarget {
    std::string host;
    std::string port;
    // The raw path with its query.
    std::string path;

    // "https://" (and "wss://" when `webSocket`) URLs with a host, no user part and no
    // fragment; the port defaults to 443 and the path to "/".
    static std::optional<TLSTarget> parse(const std::string& url, bool webSocket);
    // The Host header: the host, with the port unless it is 443.
    std::string hostHeader() const;
};

// A client context with peer verification on; nothing when the extra anchor is unreadable.
std::shared_ptr<boost::asio::ssl::context> verifyingTLSContext(const TLSClientOptions& options);

// Sets SNI and the host name the peer's certificate must carry.
bool requireTLSHost(ssl_st* connection, const std::string& host);

}  // namespace vazadar
