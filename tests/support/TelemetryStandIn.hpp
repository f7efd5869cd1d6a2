#pragma once
// A stand-in telemetry service on 127.0.0.1 over plain HTTP: answers each request with the next
// scripted reply (204 when none is left) and keeps every request it read. A held reply waits
// until `release`.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    ~TelemetryStandIn();

    uint16_t port() const { return port_; }
    std::string url(std::string_view path = "/api/t") const;
    void script(Reply reply);
    void release();
    std::vector<Received> received();
    size_t count();

private:
    void serve();

    boost::asio::io_context context_;
    boost::asio::ip::tcp::acceptor acceptor_;
    uint16_t port_ = 0;
    std::mutex lock_;
    std::condition_variable released_;
    bool open_ = false;
    bool stopping_ = false;
    std::deque<Reply> replies_;
    std::vector<Received> received_;
    std::thread thread_;
};

}  // namespace vazadar
