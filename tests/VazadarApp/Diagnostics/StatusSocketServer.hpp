#pragma once
// A small HTTP server on a Unix-domain socket that answers every request with one status and
// keeps the request lines it saw.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

namespace vazadar::testing {

class StatusSocketServer {
public:
    using Protocol = boost::asio::local::stream_protocol;

    StatusSocketServer(const std::string& path, int status) : status_(status), acceptor_(io_) {
        acceptor_.open(Protocol());
        acceptor_.bind(Protocol::endpoint(path));
        acceptor_.listen();
        accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~StatusSocketServer() {
        io_.stop();
        thread_.join();
    }

    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    struct Connection {
        explicit Connection(boost::asio::io_context& io) : socket(io) {}
        Protocol::socket socket;
        boost::asio::streambuf buffer;
        std::string head;
    };

    void accept() {
        auto connection = std::make_shared<Connection>(io_);
        acceptor_.async_accept(connection->socket, [this, connection](boost::system::error_code error) {
            if (error) return;
            readHead(connection);
            accept();
        });
    }

    void readHead(std::shared_ptr<Connection> connection) {
        boost::asio::async_read_until(connection->socket, connection->buffer, "\r\n\r\n",
                                      [this, connection](boost::system::error_code error, size_t size) {
                                          if (error) return;
                                          std::string head(boost::asio::buffers_begin(connection->buffer.data()),
                                                           boost::asio::buffers_begin(connection->buffer.data()) + size);
                                          connection->buffer.consume(size);
                                          readBody(connection, head, contentLength(head));
                                      });
    }

    void readBody(std::shared_ptr<Connection> connection, std::string head, size_t length) {
        if (connection->buffer.size() < length) {
            boost::asio::async_read(connection->socket, connection->buffer,
                                    boost::asio::transfer_exactly(length - connection->buffer.size()),
                                    [this, connection, head, length](boost::system::error_code error, size_t) {
                                        if (!error) readBody(connection, head, length);
                                    });
            return;
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(head.substr(0, head.find("\r\n")));
        }
        auto reply = std::make_shared<std::string>("HTTP/1.1 " + std::to_string(status_) +
                                                   " Status\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        boost::asio::async_write(connection->socket, boost::asio::buffer(*reply),
                                 [connection, reply](boost::system::error_code, size_t) {
                                     boost::system::error_code ignored;
                                     connection->socket.shutdown(Protocol::socket::shutdown_both, ignored);
                                 });
    }

    static size_t contentLength(const std::string& head) {
        std::string lower;
        for (char c : head) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        const auto at = lower.find("\r\ncontent-length:");
        if (at == std::string::npos) return 0;
        return std::stoul(lower.substr(at + 17));
    }

    int status_;
    boost::asio::io_context io_;
    Protocol::acceptor acceptor_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace vazadar::testing
