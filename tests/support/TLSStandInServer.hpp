#pragma once
// A TLS server on 127.0.0.1 answering each request with the raw text `reply` gives; an empty
// text leaves the request unanswered (the connection stays open until the server ends).
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestCertificateAuthority.hpp"

namespace vazadar::testing {

class TLSStandInServer {
public:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;

    TLSStandInServer(const TestCertificateAuthority::Leaf& leaf, std::function<std::string(const Request&)> reply);
    ~TLSStandInServer();
    uint16_t port() const { return acceptor_.local_endpoint().port(); }
    std::vector<Request> received();

    // "HTTP/1.1 <status> X" with a Content-Length and `headers` lines (each ending "\r\n").
    static std::string answer(unsigned status, const std::string& body, const std::string& headers = {});

private:
    using Stream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

    void accept();

    boost::asio::io_context io_;
    boost::asio::ssl::context context_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::function<std::string(const Request&)> reply_;
    std::mutex lock_;
    std::vector<Request> received_;
    std::vector<std::shared_ptr<Stream>> open_;
    std::thread thread_;
};

}  // namespace vazadar::testing
