#pragma once
// A stand-in relay service over TLS on 127.0.0.1: HTTP endpoints and the WebSocket on one port.
// Every request and upgrade must carry a valid signature (checked by the given verifier), a
// time stamp within five minutes and a nonce it has not seen; others get 401. HTTP replies can
// be scripted per path; unscripted, an envelope post gets 202 with the next seq, a poll the
// queued frames (held up to half a second while there are none) and a DELETE 204. Sockets get
// "hello" unless told otherwise, then whatever the test pushes. It records what it was sent.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/TestCertificateAuthority.hpp"

namespace vazadar::testing {

class FakeRelay {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    // Whether `signature` (raw bytes) by `publicKey` (raw) signs the request.
    using Verifier = std::function<bool(const std::string& method, const std::string& path, const std::string& body,
                                        const std::string& timestamp, const std::string& nonce, const std::string& signature,
                                        const std::string& publicKey)>;

    struct Reply {
        unsigned status = 200;
        Headers headers;
        std::string body;
    };
    struct Received {
        std::string method;
        std::string target;
        Headers headers;
        std::string body;
        bool signatureAccepted = false;
        std::string header(const std::string& name) const;
    };

    FakeRelay(const TestCertificateAuthority::Leaf& leaf, Verifier verifier,
              std::function<int64_t()> nowSeconds = nullptr);
    ~FakeRelay();

    uint16_t port() const { return port_; }
    // "https://localhost:<port>".
    std::string baseURL() const;

    // The next reply for `path` (no query), before the default one.
    void script(const std::string& path, Reply reply);
    std::vector<Received> requests();
    size_t rejected();

    // An "env" frame (or poll item) object as JSON text: sent on the socket when one is open
    // (`push`), or handed to the next poll (`queueForPoll`).
    void queueForPoll(std::string itemJSON);

    // Sockets.
    void refuseNextUpgrades(int count);
    void sendHello(bool hello);
    // Sends a text message on the newest open socket (waits until one is open).
    void push(std::string text);
    // Ends the newest socket's TCP connection without a close frame.
    void dropSocket();
    // Stops (or resumes) reading the newest socket: the client's sends then back up.
    void holdReading(bool hold);
    // Waits this long before reading each message of every socket (a slow reader).
    void slowReading(int millisecondsPerMessage);
    size_t socketsOpened();
    size_t openSockets();
    // Every text read from any socket, in order.
    std::vector<std::string> socketMessages();
    // The last close frame a socket read: code and reason.
    std::optional<std::pair<int, std::string>> lastClose();

    struct Connection;
    struct Socket;

private:
    void accept();
    void handle(std::shared_ptr<Connection> connection);
    bool verify(const Received& request);
    Reply replyFor(const Received& request, const std::string& path);
    void openSocket(std::shared_ptr<Connection> connection, std::shared_ptr<void> upgrade);
    void readSocket(std::shared_ptr<Socket> socket);
    void writeSocket(std::shared_ptr<Socket> socket, std::string text);
    void writeNext(std::shared_ptr<Socket> socket);
    void answerPoll(std::shared_ptr<Connection> connection, Received request, int rounds);
    void respond(std::shared_ptr<Connection> connection, const Reply& reply);

    Verifier verifier_;
    std::function<int64_t()> nowSeconds_;
    boost::asio::io_context io_;
    boost::asio::ssl::context tls_;
    boost::asio::ip::tcp::acceptor acceptor_;
    uint16_t port_ = 0;

    std::mutex lock_;
    std::map<std::string, std::deque<Reply>> scripted_;
    std::vector<Received> requests_;
    size_t rejected_ = 0;
    std::set<std::string> nonces_;
    std::deque<std::string> pollItems_;
    int64_t envSeq_ = 0;
    int refuseUpgrades_ = 0;
    bool hello_ = true;
    int readDelayMilliseconds_ = 0;
    std::vector<std::shared_ptr<Socket>> sockets_;
    size_t socketsOpened_ = 0;
    std::vector<std::string> socketMessages_;
    std::optional<std::pair<int, std::string>> lastClose_;
    std::thread thread_;
};

}  // namespace vazadar::testing
