#include "tests/VazadarSessions/Sources/KimiCode/FakeKimiServer.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

const std::string openAPI =
    R"({"paths":{"/api/v1/sessions":{"get":{}},"/api/v1/sessions/{session_id}/snapshot":{"get":{}},)"
    R"("/api/v1/sessions/{session_id}/interactions/{interaction_id}":{"post":{}}}})";

}  // namespace

// One accepted connection. Its own thread runs `io`; every WebSocket call happens there, so
// pushes and closes from the test thread are posted to it.
struct FakeConnection {
    asio::io_context io;
    tcp::socket socket{io};
    std::optional<websocket::stream<tcp::socket>> ws;
    bool closing = false;
};

struct FakeKimiServer::State {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    mutable std::mutex lock;
    std::string sessions = R"({"code":0,"data":{"items":[]}})";
    std::string asyncAPI = R"({"channels":{"/api/v1/ws":{}}})";
    std::map<std::string, std::string> snapshots;
    std::map<std::string, int> snapshotCounts;
    int postStatus = 200;
    std::string postBody;
    std::vector<Post> posts;
    std::vector<std::string> subscribes;
    std::vector<std::string> pongs;
    std::vector<std::shared_ptr<FakeConnection>> sockets;
    std::atomic<bool> stopping{false};
    std::atomic<int> unauthorized{0};

    // Runs on the connection's thread.
    void readMessages(const std::shared_ptr<FakeConnection>& connection) {
        auto buffer = std::make_shared<beast::flat_buffer>();
        connection->ws->async_read(*buffer, [this, connection, buffer](beast::error_code error, size_t) {
            if (error) {
                std::lock_guard guard(lock);
                std::erase(sockets, connection);
                return;
            }
            std::string text = beast::buffers_to_string(buffer->data());
            bool acknowledge = false;
            {
                std::lock_guard guard(lock);
                if (text.find("\"subscribe\"") != std::string::npos) {
                    subscribes.push_back(text);
                    acknowledge = true;
                } else if (text.find("\"pong\"") != std::string::npos) {
                    pongs.push_back(text);
                }
            }
            if (acknowledge) write(*connection, R"({"type":"ack","code":0})");
            readMessages(connection);
        });
    }

    static void write(FakeConnection& connection, const std::string& message) {
        if (connection.closing) return;
        beast::error_code ignored;
        connection.ws->text(true);
        connection.ws->write(asio::buffer(message), ignored);
    }

    void serveWebSocket(const std::shared_ptr<FakeConnection>& connection,
                        const http::request<http::string_body>& request) {
        connection->ws.emplace(std::move(connection->socket));
        beast::error_code error;
        connection->ws->accept(request, error);
        if (error) return;
        {
            std::lock_guard guard(lock);
            sockets.push_back(connection);
        }
        readMessages(connection);
        connection->io.run();
    }

    void serveHTTP(const std::shared_ptr<FakeConnection>& connection, const std::string& expected) {
        tcp::socket& socket = connection->socket;
        beast::flat_buffer buffer;
        beast::error_code error;
        http::request<http::string_body> request;
        http::read(socket, buffer, request, error);
        if (error) return;
        if (request[http::field::authorization] != expected) {
            ++unauthorized;
            http::response<http::string_body> response{http::status::unauthorized, 11};
            response.prepare_payload();
            http::write(socket, response, error);
            return;
        }
        if (websocket::is_upgrade(request)) return serveWebSocket(connection, request);
        std::string target(request.target());
        http::response<http::string_body> response{http::status::ok, 11};
        {
            std::lock_guard guard(lock);
            if (target == "/openapi.json") {
                response.body() = openAPI;
            } else if (target == "/asyncapi.json") {
                response.body() = asyncAPI;
            } else if (target == "/api/v1/sessions?page_size=100") {
                response.body() = sessions;
            } else if (target.starts_with("/api/v1/sessions/") && target.ends_with("/snapshot")) {
                std::string id = target.substr(17, target.size() - 17 - 9);
                ++snapshotCounts[id];
                auto found = snapshots.find(id);
                response.body() = found != snapshots.end() ? found->second
                                                           : R"({"code":0,"data":{"pending_approvals":[]}})";
            } else if (request.method() == http::verb::post && target.find("/interactions/") != std::string::npos) {
                posts.push_back(Post{target, request.body(), std::string(request[http::field::authorization])});
                response.result(postStatus);
                response.body() = postBody;
            } else {
                response.result(http::status::not_found);
            }
        }
        response.set(http::field::content_type, "application/json");
        response.prepare_payload();
        http::write(socket, response, error);
    }

    std::vector<std::shared_ptr<FakeConnection>> openConnections() const {
        std::lock_guard guard(lock);
        return sockets;
    }
};

FakeKimiServer::FakeKimiServer(std::string host, std::string token)
    : host_(std::move(host)), token_(std::move(token)), state_(std::make_shared<State>()) {
    tcp::endpoint endpoint(asio::ip::make_address(host_), 0);
    state_->acceptor.open(endpoint.protocol());
    state_->acceptor.set_option(asio::socket_base::reuse_address(true));
    state_->acceptor.bind(endpoint);
    state_->acceptor.listen();
    port_ = state_->acceptor.local_endpoint().port();
    auto state = state_;
    std::string expected = "Bearer " + token_;
    acceptThread_ = std::thread([state, expected] {
        while (!state->stopping) {
            beast::error_code error;
            auto connection = std::make_shared<FakeConnection>();
            state->acceptor.accept(connection->socket, error);
            if (error) return;
            std::thread([state, expected, connection] { state->serveHTTP(connection, expected); }).detach();
        }
    });
}

FakeKimiServer::~FakeKimiServer() {
    state_->stopping = true;
    for (auto& connection : state_->openConnections()) {
        asio::post(connection->io, [connection] {
            beast::error_code ignored;
            connection->ws->next_layer().shutdown(tcp::socket::shutdown_both, ignored);
        });
    }
    // The accept thread owns the acceptor: a connection to itself wakes it to see `stopping`.
    beast::error_code ignored;
    {
        tcp::socket poke(state_->io);
        poke.connect(tcp::endpoint(asio::ip::make_address(host_), static_cast<uint16_t>(port_)), ignored);
    }
    acceptThread_.join();
    state_->acceptor.close(ignored);
}

void FakeKimiServer::setSessions(std::string body) {
    std::lock_guard guard(state_->lock);
    state_->sessions = std::move(body);
}
void FakeKimiServer::setSnapshot(const std::string& sessionID, std::string body) {
    std::lock_guard guard(state_->lock);
    state_->snapshots[sessionID] = std::move(body);
}
void FakeKimiServer::setPostReply(int status, std::string body) {
    std::lock_guard guard(state_->lock);
    state_->postStatus = status;
    state_->postBody = std::move(body);
}
void FakeKimiServer::setAsyncAPI(std::string body) {
    std::lock_guard guard(state_->lock);
    state_->asyncAPI = std::move(body);
}
std::vector<FakeKimiServer::Post> FakeKimiServer::posts() const {
    std::lock_guard guard(state_->lock);
    return state_->posts;
}
int FakeKimiServer::snapshotRequests(const std::string& sessionID) const {
    std::lock_guard guard(state_->lock);
    auto found = state_->snapshotCounts.find(sessionID);
    return found == state_->snapshotCounts.end() ? 0 : found->second;
}
std::vector<std::string> FakeKimiServer::subscribeMessages() const {
    std::lock_guard guard(state_->lock);
    return state_->subscribes;
}
std::vector<std::string> FakeKimiServer::pongs() const {
    std::lock_guard guard(state_->lock);
    return state_->pongs;
}
int FakeKimiServer::unauthorizedRequests() const { return state_->unauthorized.load(); }

size_t FakeKimiServer::openSockets() const {
    std::lock_guard guard(state_->lock);
    return state_->sockets.size();
}

void FakeKimiServer::push(const std::string& message) {
    for (auto& connection : state_->openConnections())
        asio::post(connection->io, [connection, message] { State::write(*connection, message); });
}

void FakeKimiServer::closeSockets(int code, const std::string& reason) {
    for (auto& connection : state_->openConnections()) {
        asio::post(connection->io, [connection, code, reason] {
            if (connection->closing) return;
            connection->closing = true;
            websocket::close_reason why(static_cast<websocket::close_code>(code), reason);
            connection->ws->async_close(why, [connection](beast::error_code) {});
        });
    }
}

void FakeKimiServer::announce(const std::filesystem::path& home, const std::string& serverID) const {
    double started = processStartTimeUnix(::getpid()).value_or(Date::now().timeIntervalSince1970());
    double heartbeat = Date::now().timeIntervalSince1970() * 1000;
    char record[512];
    std::snprintf(record, sizeof record,
                  R"({"server_id":"%s","pid":%d,"host":"%s","port":%d,"started_at":%.3f,"heartbeat_at":%.0f})",
                  serverID.c_str(), static_cast<int>(::getpid()), host_.c_str(), port_, started, heartbeat);
    writeFile(home / "server" / "instances" / (serverID + ".json"), record);
    writeFile(home / "server.token", token_ + "\n", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace vazadar::testing
