#include "tests/VazadarSessions/Sources/Codex/FakeCodexAppServer.hpp"

#include <sys/stat.h>

#include <deque>
#include <map>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace vazadar::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using unix_socket = asio::local::stream_protocol;

struct Peer {
    virtual ~Peer() = default;
    virtual void send(std::string text) = 0;
    virtual bool open() const = 0;
};

struct FakeCodexAppServer::State {
    asio::io_context io;
    tcp::acceptor tcpAcceptor{io};
    std::optional<unix_socket::acceptor> unixAcceptor;
    mutable std::mutex lock;
    std::string codexHome = "/";
    std::optional<std::string> userAgent = "codex_cli_rs/0.50";
    std::vector<std::string> loaded;
    std::map<std::string, std::string> statuses;
    bool resumeFails = false;
    std::vector<JSONValue> received;
    std::vector<std::weak_ptr<Peer>> peers;
    std::atomic<int>* connections = nullptr;

    std::optional<std::string> answer(const JSONValue& message) {
        auto method = message.member("method") ? message.member("method")->stringValue() : std::nullopt;
        const JSONValue* id = message.member("id");
        if (!method || !id) return std::nullopt;
        auto idText = *JSONValue(*id).sortedJSONData();
        std::lock_guard guard(lock);
        if (*method == "initialize") {
            std::string result = R"({"codexHome":)" + *JSONValue(codexHome).sortedJSONData();
            if (userAgent) result += R"(,"userAgent":)" + *JSONValue(*userAgent).sortedJSONData();
            return R"({"id":)" + idText + R"(,"result":)" + result + "}}";
        }
        if (*method == "thread/loaded/list") {
            JSONValue::Array data(loaded.begin(), loaded.end());
            return R"({"id":)" + idText + R"(,"result":{"data":)" + *JSONValue(data).sortedJSONData() + "}}";
        }
        if (*method == "thread/read" || *method == "thread/resume") {
            if (*method == "thread/resume" && resumeFails) return R"({"id":)" + idText + R"(,"error":{"code":-1}})";
            std::string thread(*message.member("params")->member("threadId")->stringValue());
            auto status = statuses.contains(thread) ? statuses[thread] : std::string(R"({"type":"idle"})");
            return R"({"id":)" + idText + R"(,"result":{"thread":{"id":)" + *JSONValue(thread).sortedJSONData() +
                   R"(,"status":)" + status + "}}}";
        }
        return std::nullopt;
    }
};

namespace {

template <class Socket>
struct Session : Peer, std::enable_shared_from_this<Session<Socket>> {
    Session(Socket socket, std::shared_ptr<FakeCodexAppServer::State> state) : ws(std::move(socket)), state(std::move(state)) {}

    websocket::stream<Socket> ws;
    std::shared_ptr<FakeCodexAppServer::State> state;
    beast::flat_buffer buffer;
    std::deque<std::string> outgoing;
    bool writing = false;
    std::atomic<bool> isOpen{false};

    void start() {
        ws.async_accept([self = this->shared_from_this()](beast::error_code error) {
            if (error) return;
            self->isOpen = true;
            self->state->connections->fetch_add(1);
            self->read();
        });
    }
    void read() {
        ws.async_read(buffer, [self = this->shared_from_this()](beast::error_code error, size_t) {
            if (error) {
                self->isOpen = false;
                return;
            }
            std::string text = beast::buffers_to_string(self->buffer.data());
            self->buffer.consume(self->buffer.size());
            if (auto message = JSONValue::decode(text)) {
                {
                    std::lock_guard guard(self->state->lock);
                    self->state->received.push_back(*message);
                }
                if (auto reply = self->state->answer(*message)) self->send(*reply);
            }
            self->read();
        });
    }
    void send(std::string text) override {
        outgoing.push_back(std::move(text));
        flush();
    }
    void flush() {
        if (writing || outgoing.empty() || !isOpen) return;
        writing = true;
        ws.text(true);
        ws.async_write(asio::buffer(outgoing.front()), [self = this->shared_from_this()](beast::error_code error, size_t) {
            self->writing = false;
            if (error) return;
            self->outgoing.pop_front();
            self->flush();
        });
    }
    bool open() const override { return isOpen; }
};

template <class Acceptor, class Socket>
void acceptLoop(Acceptor& acceptor, std::shared_ptr<FakeCodexAppServer::State> state) {
    acceptor.async_accept([&acceptor, state](beast::error_code error, Socket socket) {
        if (error) return;
        auto session = std::make_shared<Session<Socket>>(std::move(socket), state);
        {
            std::lock_guard guard(state->lock);
            state->peers.push_back(session);
        }
        session->start();
        acceptLoop<Acceptor, Socket>(acceptor, state);
    });
}

}  // namespace

FakeCodexAppServer::FakeCodexAppServer(std::optional<std::filesystem::path> controlSocket)
    : state_(std::make_shared<State>()) {
    state_->connections = &connections_;
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    state_->tcpAcceptor.open(endpoint.protocol());
    state_->tcpAcceptor.bind(endpoint);
    state_->tcpAcceptor.listen();
    port_ = state_->tcpAcceptor.local_endpoint().port();
    acceptLoop<tcp::acceptor, tcp::socket>(state_->tcpAcceptor, state_);
    if (controlSocket) {
        std::filesystem::remove(*controlSocket);
        state_->unixAcceptor.emplace(state_->io, unix_socket::endpoint(controlSocket->string()));
        ::chmod(controlSocket->c_str(), 0600);
        acceptLoop<unix_socket::acceptor, unix_socket::socket>(*state_->unixAcceptor, state_);
    }
    thread_ = std::thread([state = state_] { state->io.run(); });
}

FakeCodexAppServer::~FakeCodexAppServer() {
    state_->io.stop();
    thread_.join();
}

void FakeCodexAppServer::setInitializeResult(std::string codexHome, std::optional<std::string> userAgent) {
    std::lock_guard guard(state_->lock);
    state_->codexHome = std::move(codexHome);
    state_->userAgent = std::move(userAgent);
}

void FakeCodexAppServer::setLoadedThreads(std::vector<std::string> threads) {
    std::lock_guard guard(state_->lock);
    state_->loaded = std::move(threads);
}

void FakeCodexAppServer::setThreadStatus(const std::string& thread, std::string statusJSON) {
    std::lock_guard guard(state_->lock);
    state_->statuses[thread] = std::move(statusJSON);
}

void FakeCodexAppServer::setResumeFails(bool fails) {
    std::lock_guard guard(state_->lock);
    state_->resumeFails = fails;
}

void FakeCodexAppServer::push(const std::string& message) {
    asio::post(state_->io, [state = state_, message] {
        std::vector<std::shared_ptr<Peer>> peers;
        {
            std::lock_guard guard(state->lock);
            for (auto& weak : state->peers)
                if (auto peer = weak.lock()) peers.push_back(peer);
        }
        for (auto& peer : peers)
            if (peer->open()) peer->send(message);
    });
}

std::vector<JSONValue> FakeCodexAppServer::received() const {
    std::lock_guard guard(state_->lock);
    return state_->received;
}

std::vector<JSONValue> FakeCodexAppServer::received(const std::string& method) const {
    std::vector<JSONValue> out;
    for (auto& message : received()) {
        auto name = message.member("method") ? message.member("method")->stringValue() : std::nullopt;
        if (std::string(name.value_or("")) == method) out.push_back(message);
    }
    return out;
}

size_t FakeCodexAppServer::openConnections() const {
    std::lock_guard guard(state_->lock);
    size_t n = 0;
    for (auto& weak : state_->peers)
        if (auto peer = weak.lock(); peer && peer->open()) ++n;
    return n;
}

}  // namespace vazadar::testing
