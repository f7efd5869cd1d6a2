#include "tests/VazadarSessions/Sources/Antigravity/FakeLanguageServer.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace vazadar::antigravity_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct FakeLanguageServer::State {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::mutex lock;
    std::vector<Request> requests;
    std::function<Reply(const Request&)> handler;
    std::vector<std::shared_ptr<tcp::socket>> held;
    std::atomic<bool> stopping{false};
};

FakeLanguageServer::FakeLanguageServer(std::string token) : token_(std::move(token)), state_(std::make_unique<State>()) {
    tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), 0);
    state_->acceptor.open(endpoint.protocol());
    state_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    state_->acceptor.bind(endpoint);
    state_->acceptor.listen();
    port_ = state_->acceptor.local_endpoint().port();
    thread_ = std::thread([this] { serve(); });
}

FakeLanguageServer::~FakeLanguageServer() {
    state_->stopping = true;
    {
        // Wake the blocking accept with one last connection.
        asio::io_context io;
        tcp::socket wake(io);
        beast::error_code ignored;
        wake.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port_), ignored);
    }
    thread_.join();
    std::lock_guard guard(state_->lock);
    for (auto& socket : state_->held) {
        beast::error_code ignored;
        socket->shutdown(tcp::socket::shutdown_both, ignored);
        socket->close(ignored);
    }
}

std::vector<FakeLanguageServer::Request> FakeLanguageServer::requests() {
    std::lock_guard guard(state_->lock);
    return state_->requests;
}

void FakeLanguageServer::setHandler(std::function<Reply(const Request&)> handler) {
    std::lock_guard guard(state_->lock);
    state_->handler = std::move(handler);
}

std::string FakeLanguageServer::rootPage(const std::string& version, const std::string& token) {
    return R"(<html><script>window.config={"productName":"antigravity","appVersion":")" + version +
           R"(","csrfToken":")" + token + R"("}</script><script src="/main.js"></script></html>)";
}

void FakeLanguageServer::serve() {
    while (!state_->stopping) {
        auto socket = std::make_shared<tcp::socket>(state_->io);
        beast::error_code error;
        state_->acceptor.accept(*socket, error);
        if (error || state_->stopping) return;
        beast::flat_buffer buffer;
        http::request<http::string_body> message;
        http::read(*socket, buffer, message, error);
        if (error) continue;
        Request request{std::string(message.method_string()),
                        std::string(message.target()),
                        std::string(message["x-codeium-csrf-token"]),
                        std::string(message[http::field::content_type]),
                        std::string(message["Connect-Protocol-Version"]),
                        message.body()};
        std::function<Reply(const Request&)> handler;
        {
            std::lock_guard guard(state_->lock);
            state_->requests.push_back(request);
            handler = state_->handler;
        }
        Reply reply;
        if (request.method == "POST" && request.csrf != token_) reply = Reply{401, R"({"code":"unauthenticated"})"};
        else if (handler) reply = handler(request);
        if (reply.hold) {
            std::lock_guard guard(state_->lock);
            state_->held.push_back(socket);
            continue;
        }
        http::response<http::string_body> response{static_cast<http::status>(reply.status), 11};
        response.set(http::field::content_type, "application/json");
        if (!reply.location.empty()) response.set(http::field::location, reply.location);
        response.body() = reply.body;
        response.prepare_payload();
        response.keep_alive(false);
        http::write(*socket, response, error);
        socket->shutdown(tcp::socket::shutdown_both, error);
    }
}

}  // namespace vazadar::antigravity_test
