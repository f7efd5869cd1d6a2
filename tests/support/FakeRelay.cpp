#include "tests/support/FakeRelay.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <strings.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>

#include "VazadarPlatform/Base/Base64.hpp"

namespace vazadar::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

struct FakeRelay::Connection {
    Connection(tcp::socket socket, ssl::context& tls) : ws(beast::tcp_stream(std::move(socket)), tls) {}
    websocket::stream<ssl::stream<beast::tcp_stream>> ws;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
};

struct FakeRelay::Socket {
    std::shared_ptr<Connection> connection;
    beast::flat_buffer buffer;
    std::deque<std::string> outgoing;
    bool writing = false;
    bool holding = false;
    bool reading = false;
    bool delayed = false;
    bool gone = false;
};

std::string FakeRelay::Received::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return {};
}

FakeRelay::FakeRelay(const TestCertificateAuthority::Leaf& leaf, Verifier verifier, std::function<int64_t()> nowSeconds)
    : verifier_(std::move(verifier)), nowSeconds_(std::move(nowSeconds)), tls_(ssl::context::tls_server),
      acceptor_(io_, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)) {
    if (!nowSeconds_)
        nowSeconds_ = [] {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
        };
    tls_.use_certificate_chain(asio::buffer(leaf.certificatePEM));
    tls_.use_private_key(asio::buffer(leaf.privateKeyPEM), ssl::context::pem);
    port_ = acceptor_.local_endpoint().port();
    accept();
    thread_ = std::thread([this] { io_.run(); });
}

FakeRelay::~FakeRelay() {
    io_.stop();
    thread_.join();
}

std::string FakeRelay::baseURL() const { return "https://localhost:" + std::to_string(port_); }

void FakeRelay::script(const std::string& path, Reply reply) {
    std::lock_guard guard(lock_);
    scripted_[path].push_back(std::move(reply));
}

std::vector<FakeRelay::Received> FakeRelay::requests() {
    std::lock_guard guard(lock_);
    return requests_;
}

size_t FakeRelay::rejected() {
    std::lock_guard guard(lock_);
    return rejected_;
}

void FakeRelay::queueForPoll(std::string itemJSON) {
    std::lock_guard guard(lock_);
    pollItems_.push_back(std::move(itemJSON));
}

void FakeRelay::refuseNextUpgrades(int count) {
    std::lock_guard guard(lock_);
    refuseUpgrades_ = count;
}

void FakeRelay::sendHello(bool hello) {
    std::lock_guard guard(lock_);
    hello_ = hello;
}

size_t FakeRelay::socketsOpened() {
    std::lock_guard guard(lock_);
    return socketsOpened_;
}

size_t FakeRelay::openSockets() {
    std::lock_guard guard(lock_);
    size_t open = 0;
    for (const auto& socket : sockets_) open += socket->gone ? 0 : 1;
    return open;
}

std::vector<std::string> FakeRelay::socketMessages() {
    std::lock_guard guard(lock_);
    return socketMessages_;
}

std::optional<std::pair<int, std::string>> FakeRelay::lastClose() {
    std::lock_guard guard(lock_);
    return lastClose_;
}

void FakeRelay::push(std::string text) {
    asio::post(io_, [this, text = std::move(text)] {
        std::shared_ptr<Socket> newest;
        {
            std::lock_guard guard(lock_);
            for (auto it = sockets_.rbegin(); it != sockets_.rend(); ++it)
                if (!(*it)->gone) {
                    newest = *it;
                    break;
                }
        }
        if (newest) writeSocket(newest, text);
    });
}

void FakeRelay::dropSocket() {
    asio::post(io_, [this] {
        std::lock_guard guard(lock_);
        for (auto it = sockets_.rbegin(); it != sockets_.rend(); ++it)
            if (!(*it)->gone) {
                (*it)->gone = true;
                beast::error_code ignored;
                beast::get_lowest_layer((*it)->connection->ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
                beast::get_lowest_layer((*it)->connection->ws).close();
                return;
            }
    });
}

void FakeRelay::holdReading(bool hold) {
    asio::post(io_, [this, hold] {
        std::shared_ptr<Socket> newest;
        {
            std::lock_guard guard(lock_);
            for (auto it = sockets_.rbegin(); it != sockets_.rend() && !newest; ++it)
                if (!(*it)->gone) newest = *it;
        }
        if (!newest) return;
        newest->holding = hold;
        if (!hold && !newest->reading) readSocket(newest);
    });
}

void FakeRelay::accept() {
    acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (error) return;
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto connection = std::make_shared<Connection>(std::move(socket), tls_);
        connection->ws.next_layer().async_handshake(ssl::stream_base::server, [this, connection](beast::error_code error) {
            if (error) return;
            http::async_read(connection->ws.next_layer(), connection->buffer, connection->request,
                             [this, connection](beast::error_code error, size_t) {
                                 if (!error) handle(connection);
                             });
        });
        accept();
    });
}

bool FakeRelay::verify(const Received& request) {
    const auto timestamp = request.header("X-Vazadar-Ts");
    const auto nonce = request.header("X-Vazadar-Nonce");
    const auto signature = base64Decode(request.header("X-Vazadar-Sig"));
    const auto key = base64Decode(request.header("X-Vazadar-Mac-Pub"));
    if (timestamp.empty() || nonce.empty() || !signature || !key) return false;
    char* end = nullptr;
    const long long seconds = std::strtoll(timestamp.c_str(), &end, 10);
    if (!end || *end != '\0' || std::llabs(seconds - nowSeconds_()) > 300) return false;
    std::string path = request.target.substr(0, request.target.find('?'));
    {
        std::lock_guard guard(lock_);
        if (!nonces_.insert(nonce).second) return false;
    }
    return verifier_(request.method, path, request.body, timestamp, nonce, *signature, *key);
}

void FakeRelay::respond(std::shared_ptr<Connection> connection, const Reply& reply) {
    auto response = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(reply.status), 11);
    for (const auto& [name, value] : reply.headers) response->insert(name, value);
    response->body() = reply.body;
    response->prepare_payload();
    response->keep_alive(false);
    http::async_write(connection->ws.next_layer(), *response, [connection, response](beast::error_code, size_t) {
        beast::error_code ignored;
        beast::get_lowest_layer(connection->ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    });
}

void FakeRelay::handle(std::shared_ptr<Connection> connection) {
    const auto& message = connection->request;
    Received request{std::string(message.method_string()), std::string(message.target()), {}, message.body(), false};
    for (const auto& field : message) request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    request.signatureAccepted = verify(request);
    {
        std::lock_guard guard(lock_);
        requests_.push_back(request);
        if (!request.signatureAccepted) ++rejected_;
    }
    if (!request.signatureAccepted) return respond(connection, {401, {}, R"({"error":"bad_signature"})"});
    const std::string path = request.target.substr(0, request.target.find('?'));
    if (websocket::is_upgrade(message)) {
        bool refuse;
        {
            std::lock_guard guard(lock_);
            refuse = refuseUpgrades_ > 0;
            if (refuse) --refuseUpgrades_;
        }
        if (refuse || path != "/v1/ws") return respond(connection, {503, {}, R"({"error":"unavailable"})"});
        return openSocket(connection, nullptr);
    }
    {
        std::lock_guard guard(lock_);
        auto scripted = scripted_.find(path);
        if (scripted != scripted_.end() && !scripted->second.empty()) {
            Reply reply = std::move(scripted->second.front());
            scripted->second.pop_front();
            return respond(connection, reply);
        }
    }
    if (path == "/v1/poll") return answerPoll(connection, request, 0);
    respond(connection, replyFor(request, path));
}

FakeRelay::Reply FakeRelay::replyFor(const Received& request, const std::string& path) {
    std::lock_guard guard(lock_);
    if (request.method == "POST" && path == "/v1/env") return {202, {}, "{\"seq\":" + std::to_string(++envSeq_) + "}"};
    if (request.method == "DELETE" && path.starts_with("/v1/route/")) return {204, {}, ""};
    return {404, {}, R"({"error":"not_found"})"};
}

void FakeRelay::answerPoll(std::shared_ptr<Connection> connection, Received request, int rounds) {
    std::string items;
    {
        std::lock_guard guard(lock_);
        while (!pollItems_.empty()) {
            if (!items.empty()) items += ",";
            items += pollItems_.front();
            pollItems_.pop_front();
        }
    }
    if (items.empty() && rounds < 10) {
        auto timer = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(50));
        timer->async_wait([this, connection, request, rounds, timer](beast::error_code) { answerPoll(connection, request, rounds + 1); });
        return;
    }
    respond(connection, {200, {}, "{\"items\":[" + items + "]}"});
}

void FakeRelay::openSocket(std::shared_ptr<Connection> connection, std::shared_ptr<void>) {
    connection->ws.async_accept(connection->request, [this, connection](beast::error_code error) {
        if (error) return;
        auto socket = std::make_shared<Socket>();
        socket->connection = connection;
        bool hello;
        {
            std::lock_guard guard(lock_);
            sockets_.push_back(socket);
            ++socketsOpened_;
            hello = hello_;
        }
        if (hello) writeSocket(socket, R"({"type":"hello"})");
        readSocket(socket);
    });
}

void FakeRelay::slowReading(int millisecondsPerMessage) {
    std::lock_guard guard(lock_);
    readDelayMilliseconds_ = millisecondsPerMessage;
}

void FakeRelay::readSocket(std::shared_ptr<Socket> socket) {
    if (socket->holding || socket->gone) return;
    socket->reading = true;
    int delay;
    {
        std::lock_guard guard(lock_);
        delay = readDelayMilliseconds_;
    }
    if (delay > 0 && !socket->delayed) {
        socket->delayed = true;
        auto timer = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(delay));
        timer->async_wait([this, socket, timer](beast::error_code) {
            socket->reading = false;
            readSocket(socket);
        });
        return;
    }
    socket->delayed = false;
    socket->connection->ws.async_read(socket->buffer, [this, socket](beast::error_code error, size_t) {
        socket->reading = false;
        if (error) {
            std::lock_guard guard(lock_);
            if (error == websocket::error::closed) lastClose_ = std::pair{static_cast<int>(socket->connection->ws.reason().code),
                                                                         std::string(socket->connection->ws.reason().reason.data(), socket->connection->ws.reason().reason.size())};
            socket->gone = true;
            return;
        }
        std::string text = beast::buffers_to_string(socket->buffer.data());
        socket->buffer.consume(socket->buffer.size());
        {
            std::lock_guard guard(lock_);
            socketMessages_.push_back(text);
        }
        if (text == "ping") writeSocket(socket, "pong");
        readSocket(socket);
    });
}

void FakeRelay::writeSocket(std::shared_ptr<Socket> socket, std::string text) {
    if (socket->gone) return;
    socket->outgoing.push_back(std::move(text));
    if (!socket->writing) writeNext(socket);
}

void FakeRelay::writeNext(std::shared_ptr<Socket> socket) {
    if (socket->outgoing.empty() || socket->gone) {
        socket->writing = false;
        return;
    }
    socket->writing = true;
    socket->connection->ws.text(true);
    socket->connection->ws.async_write(asio::buffer(socket->outgoing.front()), [this, socket](beast::error_code error, size_t) {
        socket->outgoing.pop_front();
        if (error) socket->gone = true;
        writeNext(socket);
    });
}

}  // namespace vazadar::testing
