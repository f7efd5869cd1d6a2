#pragma once
// A stand-in telemetry service on 127.0.0.1 over plain HTTP, or over TLS with a test
// certificate: answers each request with the next scripted reply (204 when none is left) and
// keeps every request it read. A held reply waits until `release`.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/TestCertificateAuthority.hpp"

namespace vazadar {

class TelemetryStandIn {
public:
    struct Reply {
        unsigned status = 204;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        // Answered only after `release`.
        bool held = false;
    };
    struct Received {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::string header(std::string_view name) const;
    };

    TelemetryStandIn();
    // Serves TLS with `leaf` (its CA is what a client must trust).
    explicit TelemetryStandIn(const testing::TestCertificateAuthority::Leaf& leaf);
    ~TelemetryStandIn();

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port><path>", or "https://…" over TLS.
    std::string url(std::string_view path = "/api/t") const;
    void script(Reply reply);
    void release();
    std::vector<Received> received();
    size_t count();

private:
    void serve();
    template <class Stream>
    void answer(Stream& stream);

    boost::asio::io_context context_;
    boost::asio::ip::tcp::acceptor acceptor_;
    uint16_t port_ = 0;
    std::unique_ptr<boost::asio::ssl::context> tls_;
    std::mutex lock_;
    std::condition_variable released_;
    bool open_ = false;
    bool stopping_ = false;
    std::deque<Reply> replies_;
    std::vector<Received> received_;
    std::thread thread_;
};

}  // namespace vazadar
