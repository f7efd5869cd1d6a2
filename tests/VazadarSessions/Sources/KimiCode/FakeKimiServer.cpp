#include "tests/VazadarSessions/Sources/KimiCode/FakeKimiServer.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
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
    std::vector<std::shared_ptr<websocket::stream<tcp::socket>>> sockets;
    std::atomic<bool> stopping{false};
    std::atomic<int> unauthorized{0};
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
            tcp::socket socket(state->io);
            state->acceptor.accept(socket, error);
            if (error) return;
            std::thread([state, expected, socket = std::move(socket)]() mutable {
                beast::flat_buffer buffer;
                beast::error_code error;
                http::request<http::string_body> request;
                http::read(socket, buffer, request, error);
                if (error) return;
                if (request[http::field::authorization] != expected) {
                    ++state->unauthorized;
                    http::response<http::string_body> response{http::status::unauthorized, 11};
                    response.prepare_payload();
                    http::write(socket, response, error);
                    return;
                }
                std::string target(request.target());
                if (websocket::is_upgrade(request)) {
                    auto ws = std::make_shared<websocket::stream<tcp::socket>>(std::move(socket));
                    ws->accept(request, error);
                    if (error) return;
                    {
                        std::lock_guard guard(state->lock);
                        state->sockets.push_back(ws);
                    }
                    while (true) {
                        beast::flat_buffer message;
                        ws->read(message, error);
                        if (error) break;
                        std::string text = beast::buffers_to_string(message.data());
                        std::lock_guard guard(state->lock);
                        if (text.find("\"subscribe\"") != std::string::npos) {
                            state->subscribes.push_back(text);
                            ws->text(true);
                            ws->write(asio::buffer(std::string(R"({"type":"ack","code":0})")), error);
                        } else if (text.find("\"pong\"") != std::string::npos) {
                            state->pongs.push_back(text);
                        }
                    }
                    std::lock_guard guard(state->lock);
                    std::erase(state->sockets, ws);
                    return;
                }
                http::response<http::string_body> response{http::status::ok, 11};
                {
                    std::lock_guard guard(state->lock);
                    if (target == "/openapi.json") {
                        response.body() = openAPI;
                    } else if (target == "/asyncapi.json") {
                        response.body() = state->asyncAPI;
                    } else if (target == "/api/v1/sessions?page_size=100") {
                        response.body() = state->sessions;
                    } else if (target.starts_with("/api/v1/sessions/") && target.ends_with("/snapshot")) {
                        std::string id = target.substr(17, target.size() - 17 - 9);
                        ++state->snapshotCounts[id];
                        auto found = state->snapshots.find(id);
                        response.body() = found != state->snapshots.end() ? found->second
                                                                          : R"({"code":0,"data":{"pending_approvals":[]}})";
                    } else if (request.method() == http::verb::post && target.find("/interactions/") != std::string::npos) {
                        state->posts.push_back(Post{target, request.body(), std::string(request[http::field::authorization])});
                        response.result(state->postStatus);
                        response.body() = state->postBody;
                    } else {
                        response.result(http::status::not_found);
                    }
                }
                response.set(http::field::content_type, "application/json");
                response.prepare_payload();
                http::write(socket, response, error);
            }).detach();
        }
    });
}

FakeKimiServer::~FakeKimiServer() {
    state_->stopping = true;
    beast::error_code ignored;
    state_->acceptor.close(ignored);
    {
        std::lock_guard guard(state_->lock);
        for (auto& ws : state_->sockets) ws->next_layer().shutdown(tcp::socket::shutdown_both, ignored);
    }
    // A blocked accept is woken by a connection to itself.
    {
        tcp::socket poke(state_->io);
        poke.connect(tcp::endpoint(asio::ip::make_address(host_), static_cast<uint16_t>(port_)), ignored);
    }
    acceptThread_.join();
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
    std::lock_guard guard(state_->lock);
    for (auto& ws : state_->sockets) {
        beast::error_code ignored;
        ws->text(true);
        ws->write(asio::buffer(message), ignored);
    }
}

void FakeKimiServer::closeSockets(int code, const std::string& reason) {
    std::vector<std::shared_ptr<websocket::stream<tcp::socket>>> sockets;
    {
        std::lock_guard guard(state_->lock);
        sockets = state_->sockets;
    }
    for (auto& ws : sockets) {
        beast::error_code ignored;
        websocket::close_reason why(static_cast<websocket::close_code>(code), reason);
        ws->close(why, ignored);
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
