#include "VazadarSessions/Sources/KimiCode/KimiCodeServerClient.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <thread>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeLog.hpp"

namespace vazadar {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr size_t replyBodyLimit = 5 * 1024 * 1024;
constexpr size_t messageReadLimit = 2 * 1024 * 1024;

std::atomic<int64_t> generationCounter{0};
std::mutex generationLock;

struct Reply {
    int status = 0;
    std::string body;
    bool hasBody = false;
};

std::chrono::steady_clock::duration seconds(double value) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(value));
}

// Escapes a path for a URL, keeping "/" and the unreserved characters.
std::string escapedPath(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        bool keep = std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~' || c == '!' ||
                    c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ',' ||
                    c == ';' || c == '=' || c == ':' || c == '@';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace

struct KimiCodeServerClient::Connection {
    explicit Connection(asio::io_context& io) : stream(io) {}
    websocket::stream<beast::tcp_stream> stream;
    beast::flat_buffer buffer;
    std::deque<std::string> outbox;
    bool writing = false;
};

struct KimiCodeServerClient::Impl : std::enable_shared_from_this<Impl> {

    std::shared_ptr<asio::io_context> io = std::make_shared<asio::io_context>();
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(*io);
    std::shared_ptr<SerialQueue> queue;
    std::thread thread;

    std::mutex lock;  // callbacks and the current connection
    Callback onDisconnect, onConnected, onUnauthorized;
    FrameHandler onFrame;
    std::shared_ptr<Connection> connection;
    std::atomic<bool> stopped{false};

    // Client queue only.
    bool connected = false;
    std::set<std::string> subscribed;
    int reconnectAttempts = 0;
    std::shared_ptr<QueueTimer> reconnectTimer;

    Callback callback(Callback Impl::*member) {
        std::lock_guard guard(lock);
        return this->*member;
    }
};

KimiCodeServerClient::KimiCodeServerClient(KimiServerInstance instance, std::string token, int64_t generation,
                                           FrameHandler onFrame, std::string labelPrefix, Timing timing)
    : instance_(std::move(instance)), token_(std::move(token)), timing_(timing), generation_(generation),
      impl_(std::make_shared<Impl>()) {
    impl_->queue = std::make_shared<SerialQueue>(labelPrefix + ".kimi.server.client");
    impl_->onFrame = std::move(onFrame);
    impl_->thread = std::thread([io = impl_->io] { io->run(); });
}

std::shared_ptr<KimiCodeServerClient> KimiCodeServerClient::create(KimiServerInstance instance, std::string token,
                                                                   std::optional<int64_t> generation, FrameHandler onFrame,
                                                                   std::string labelPrefix, Timing timing) {
    int64_t chosen = generation ? *generation : nextGeneration();
    return std::shared_ptr<KimiCodeServerClient>(new KimiCodeServerClient(
        std::move(instance), std::move(token), chosen, std::move(onFrame), std::move(labelPrefix), timing));
}

KimiCodeServerClient::~KimiCodeServerClient() {
    impl_->stopped = true;
    if (impl_->reconnectTimer) impl_->reconnectTimer->cancel();
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard guard(impl_->lock);
        connection = std::move(impl_->connection);
    }
    auto io = impl_->io;
    if (connection) {
        asio::post(*io, [connection] {
            beast::error_code ignored;
            connection->stream.next_layer().socket().close(ignored);
        });
    }
    impl_->work.reset();
    io->stop();
    // The last owner may let go from inside a completion on the network thread itself.
    if (impl_->thread.get_id() == std::this_thread::get_id()) impl_->thread.detach();
    else if (impl_->thread.joinable()) impl_->thread.join();
}

int64_t KimiCodeServerClient::nextGeneration() {
    std::lock_guard guard(generationLock);
    return ++generationCounter;
}

void KimiCodeServerClient::setOnDisconnect(Callback callback) {
    std::lock_guard guard(impl_->lock);
    impl_->onDisconnect = std::move(callback);
}
void KimiCodeServerClient::setOnConnected(Callback callback) {
    std::lock_guard guard(impl_->lock);
    impl_->onConnected = std::move(callback);
}
void KimiCodeServerClient::setOnUnauthorized(Callback callback) {
    std::lock_guard guard(impl_->lock);
    impl_->onUnauthorized = std::move(callback);
}

std::optional<std::string> KimiCodeServerClient::makeURL(const std::string& scheme, const std::string& path) const {
    if (instance_.port < 1 || instance_.port > 65535) return std::nullopt;
    std::string host = instance_.host;
    if (host.find(':') != std::string::npos && !host.starts_with('[')) host = "[" + host + "]";
    std::string url = scheme + "://" + host + ":" + std::to_string(instance_.port);
    if (path.empty()) return url;
    size_t question = path.find('?');
    std::string pathPart = path.substr(0, question);
    if (!pathPart.starts_with('/')) pathPart.insert(pathPart.begin(), '/');
    url += escapedPath(pathPart);
    if (question != std::string::npos) url += "?" + path.substr(question + 1);
    return url;
}

namespace {

// The request target (path and query) of a URL built by makeURL.
std::string targetOf(const std::string& url) {
    size_t scheme = url.find("://");
    size_t slash = url.find('/', scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

struct HTTPCall {
    explicit HTTPCall(asio::io_context& io) : stream(io) {}
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::response_parser<http::string_body> parser;
};

void runHTTP(asio::io_context& io, tcp::endpoint endpoint, http::request<http::string_body> request, double timeout,
             std::function<void(std::optional<Reply>)> done) {
    auto call = std::make_shared<HTTPCall>(io);
    call->request = std::move(request);
    call->parser.body_limit(replyBodyLimit);
    call->stream.expires_after(seconds(timeout));
    call->stream.async_connect(endpoint, [call, done](beast::error_code error) {
        if (error) return done(std::nullopt);
        http::async_write(call->stream, call->request, [call, done](beast::error_code error, size_t) {
            if (error) return done(std::nullopt);
            http::async_read(call->stream, call->buffer, call->parser, [call, done](beast::error_code error, size_t) {
                if (error) return done(std::nullopt);
                auto& response = call->parser.get();
                Reply reply;
                reply.status = static_cast<int>(response.result_int());
                reply.body = std::move(response.body());
                reply.hasBody = response.has_content_length() || response.chunked() || !reply.body.empty();
                beast::error_code ignored;
                call->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
                done(std::move(reply));
            });
        });
    });
}

std::optional<tcp::endpoint> endpointOf(const KimiServerInstance& instance) {
    boost::system::error_code error;
    auto address = asio::ip::make_address(instance.host, error);
    if (error || instance.port < 1 || instance.port > 65535) return std::nullopt;
    return tcp::endpoint(address, static_cast<uint16_t>(instance.port));
}

}  // namespace

void KimiCodeServerClient::get(const std::string& path, std::function<void(std::optional<std::string>)> completion) {
    auto url = makeURL("http", path);
    auto endpoint = endpointOf(instance_);
    if (!url || !endpoint) return completion(std::nullopt);
    http::request<http::string_body> request{http::verb::get, targetOf(*url), 11};
    request.set(http::field::host, instance_.host + ":" + std::to_string(instance_.port));
    request.set(http::field::authorization, "Bearer " + token_);
    std::weak_ptr<KimiCodeServerClient> weak = weak_from_this();
    runHTTP(*impl_->io, *endpoint, std::move(request), timing_.requestTimeout,
            [weak, completion = std::move(completion)](std::optional<Reply> reply) {
                auto self = weak.lock();
                if (!self || !reply) return completion(std::nullopt);
                if (reply->status == 401) {
                    if (auto callback = self->impl_->callback(&Impl::onUnauthorized)) callback();
                    return completion(std::nullopt);
                }
                if (reply->status != 200) return completion(std::nullopt);
                completion(std::move(reply->body));
            });
}

void KimiCodeServerClient::listSessions(std::function<void(std::optional<KimiServerSessionsResponse>)> completion) {
    get("/api/v1/sessions?page_size=100", [completion = std::move(completion)](std::optional<std::string> body) {
        completion(body ? KimiServerSessionsResponse::decode(*body) : std::nullopt);
    });
}

void KimiCodeServerClient::fetchSnapshot(const std::string& sessionID,
                                         std::function<void(std::optional<KimiSnapshotResponse>)> completion) {
    get("/api/v1/sessions/" + sessionID + "/snapshot", [completion = std::move(completion)](std::optional<std::string> body) {
        completion(body ? KimiSnapshotResponse::decode(*body) : std::nullopt);
    });
}

void KimiCodeServerClient::postInteraction(const std::string& sessionID, const std::string& interactionID,
                                           std::string body, std::function<void(KimiPostReply)> completion) {
    auto url = makeURL("http", "/api/v1/sessions/" + sessionID + "/interactions/" + interactionID);
    auto endpoint = endpointOf(instance_);
    if (!url || !endpoint) return completion(KimiPostReply{});
    http::request<http::string_body> request{http::verb::post, targetOf(*url), 11};
    request.set(http::field::host, instance_.host + ":" + std::to_string(instance_.port));
    request.set(http::field::authorization, "Bearer " + token_);
    request.set(http::field::content_type, "application/json");
    request.body() = std::move(body);
    request.prepare_payload();
    std::weak_ptr<KimiCodeServerClient> weak = weak_from_this();
    runHTTP(*impl_->io, *endpoint, std::move(request), timing_.requestTimeout,
            [weak, completion = std::move(completion)](std::optional<Reply> reply) {
                if (!reply) return completion(KimiPostReply{});
                if (reply->status == 401) {
                    if (auto self = weak.lock())
                        if (auto callback = self->impl_->callback(&Impl::onUnauthorized)) callback();
                    return completion(KimiPostReply{KimiServerEnvelopeCode::unknown, 401, std::nullopt});
                }
                if ((reply->status >= 300 && reply->status <= 399) || !reply->hasBody)
                    return completion(KimiPostReply{KimiServerEnvelopeCode::unknown, reply->status, std::nullopt});
                if (auto json = JSONValue::decode(reply->body); json && json->objectValue()) {
                    const JSONValue* code = json->member("code");
                    auto number = code ? code->numberValue() : std::nullopt;
                    if (number && std::isfinite(*number) && std::trunc(*number) == *number && std::fabs(*number) < 9e18) {
                        std::optional<std::string> outcome;
                        if (const JSONValue* data = json->member("data"); data && data->objectValue())
                            if (const JSONValue* o = data->member("outcome"); o && o->stringValue())
                                outcome = std::string(*o->stringValue());
                        return completion(KimiPostReply{kimiEnvelopeCode(static_cast<int64_t>(*number)), reply->status,
                                                        std::move(outcome)});
                    }
                }
                KimiServerEnvelopeCode code = reply->status == 404   ? KimiServerEnvelopeCode::interactionNotFound
                                              : reply->status == 409 ? KimiServerEnvelopeCode::alreadyResolved
                                                                     : KimiServerEnvelopeCode::unknown;
                completion(KimiPostReply{code, reply->status, std::nullopt});
            });
}

void KimiCodeServerClient::detectFeatures(std::function<void(KimiFeatureDetectionResult)> completion) {
    struct Box {
        std::mutex lock;
        std::optional<std::string> open, async;
        int left = 2;
    };
    auto box = std::make_shared<Box>();
    auto queue = impl_->queue;
    auto leave = [box, queue, completion](std::optional<std::string> Box::*slot, std::optional<std::string> value) {
        bool last = false;
        {
            std::lock_guard guard(box->lock);
            (*box).*slot = std::move(value);
            last = --box->left == 0;
        }
        if (!last) return;
        queue->async([box, completion] {
            if (box->open && box->async) return completion(KimiFeatureDetection::evaluate(*box->open, *box->async));
            completion(KimiFeatureDetectionResult{false, false});
        });
    };
    get("/openapi.json", [leave](std::optional<std::string> body) { leave(&Box::open, std::move(body)); });
    get("/asyncapi.json", [leave](std::optional<std::string> body) { leave(&Box::async, std::move(body)); });
}

bool KimiCodeServerClient::isConnected() const {
    return impl_->queue->sync([this] { return impl_->connected; });
}

void KimiCodeServerClient::bumpGeneration() {
    impl_->queue->sync([this] { generation_ = nextGeneration(); });
}

double KimiCodeServerClient::reconnectDelay(int attempt) const {
    double delay = timing_.reconnectBase * static_cast<double>(1 << std::min(attempt, 5));
    return std::min(delay, timing_.reconnectCap);
}

std::optional<std::string> KimiCodeServerClient::pongReply(std::string_view message) {
    auto json = JSONValue::decode(message);
    if (!json || !json->objectValue()) return std::nullopt;
    const JSONValue* type = json->member("type");
    if (!type || type->stringValue() != "ping") return std::nullopt;
    const JSONValue* payload = json->member("payload");
    if (!payload || !payload->objectValue()) return std::nullopt;
    const JSONValue* nonce = payload->member("nonce");
    auto text = nonce ? nonce->stringValue() : std::nullopt;
    if (!text || text->size() > 256) return std::nullopt;
    JSONValue::Object inner{{"nonce", JSONValue(*text)}};
    JSONValue::Object pong{{"type", JSONValue("pong")}, {"payload", JSONValue(std::move(inner))}};
    auto encoded = JSONValue(std::move(pong)).sortedJSONData();
    if (!encoded) return std::nullopt;
    return *encoded;
}

std::string KimiCodeServerClient::closeReasonText(std::string_view reason) {
    if (reason.empty()) return "-";
    std::string head(reason.substr(0, 80));
    std::string text = unicode::isValidUTF8(head) ? head : unicode::sanitizeUTF8(head);
    std::string out;
    for (char c : text)
        if (c >= 0x20 && c <= 0x7e) out.push_back(c);
    return out;
}

// The WebSocket. Connect, stop, drops and reconnects run on the client queue; reading,
// pongs and frames on the network thread.

void KimiCodeServerClient::connect(std::vector<std::string> sessionIDs) {
    std::weak_ptr<KimiCodeServerClient> weak = weak_from_this();
    impl_->queue->async([weak, sessionIDs = std::move(sessionIDs)] {
        auto self = weak.lock();
        if (!self) return;
        Impl& impl = *self->impl_;
        {
            std::lock_guard guard(impl.lock);
            if (impl.connection || impl.stopped) return;
        }
        auto url = self->makeURL("ws", "/api/v1/ws");
        auto endpoint = endpointOf(self->instance_);
        if (!url || !endpoint) return;
        impl.subscribed = std::set<std::string>(sessionIDs.begin(), sessionIDs.end());
        auto connection = std::make_shared<Connection>(*impl.io);
        {
            std::lock_guard guard(impl.lock);
            impl.connection = connection;
        }
        impl.connected = false;
        std::optional<std::string> subscribe;
        if (!sessionIDs.empty()) {
            JSONValue::Array ids;
            for (const auto& id : sessionIDs) ids.emplace_back(id);
            JSONValue::Object payload{{"session_ids", JSONValue(std::move(ids))}};
            JSONValue::Object message{{"type", JSONValue("subscribe")},
                                      {"id", JSONValue("vazadar-subscribe")},
                                      {"payload", JSONValue(std::move(payload))}};
            if (auto encoded = JSONValue(std::move(message)).sortedJSONData()) subscribe = *encoded;
        }
        const std::string host = self->instance_.host.find(':') != std::string::npos
                                     ? "[" + self->instance_.host + "]:" + std::to_string(self->instance_.port)
                                     : self->instance_.host + ":" + std::to_string(self->instance_.port);
        const std::string authorization = "Bearer " + self->token_;
        const double timeout = self->timing_.webSocketTimeout;
        asio::post(*impl.io, [weak, connection, endpoint = *endpoint, host, authorization, timeout, subscribe] {
            auto fail = [weak, connection](beast::error_code) {
                if (auto self = weak.lock()) self->handleReceiveFailure(connection);
            };
            connection->stream.next_layer().expires_after(seconds(timeout));
            connection->stream.next_layer().async_connect(endpoint, [weak, connection, host, authorization, subscribe,
                                                                     fail](beast::error_code error) {
                if (error) return fail(error);
                connection->stream.set_option(websocket::stream_base::decorator(
                    [authorization](websocket::request_type& request) {
                        request.set(http::field::authorization, authorization);
                    }));
                connection->stream.read_message_max(messageReadLimit);
                connection->stream.async_handshake(host, "/api/v1/ws", [weak, connection, subscribe, fail](beast::error_code error) {
                    if (error) return fail(error);
                    connection->stream.next_layer().expires_never();
                    auto self = weak.lock();
                    if (!self) return;
                    if (subscribe) self->send(connection, *subscribe);
                    self->receiveNext(connection);
                });
            });
        });
    });
}

void KimiCodeServerClient::send(const std::shared_ptr<Connection>& connection, std::string text) {
    connection->outbox.push_back(std::move(text));
    if (connection->writing) return;
    writeNext(connection);
}

void KimiCodeServerClient::writeNext(const std::shared_ptr<Connection>& connection) {
    if (connection->outbox.empty()) {
        connection->writing = false;
        return;
    }
    connection->writing = true;
    connection->stream.text(true);
    auto message = std::make_shared<std::string>(std::move(connection->outbox.front()));
    connection->outbox.pop_front();
    std::weak_ptr<KimiCodeServerClient> weak = weak_from_this();
    connection->stream.async_write(asio::buffer(*message), [weak, connection, message](beast::error_code, size_t) {
        if (auto self = weak.lock()) self->writeNext(connection);
        else connection->writing = false;
    });
}

void KimiCodeServerClient::receiveNext(const std::shared_ptr<Connection>& connection) {
    {
        std::lock_guard guard(impl_->lock);
        if (impl_->connection != connection) return;
    }
    std::weak_ptr<KimiCodeServerClient> weak = weak_from_this();
    connection->stream.async_read(connection->buffer, [weak, connection](beast::error_code error, size_t) {
        auto self = weak.lock();
        if (!self) return;
        if (error) return self->handleReceiveFailure(connection);
        std::string bytes = beast::buffers_to_string(connection->buffer.data());
        connection->buffer.consume(connection->buffer.size());
        self->handleMessage(connection, bytes);
        self->receiveNext(connection);
    });
}

void KimiCodeServerClient::handleMessage(const std::shared_ptr<Connection>& connection, const std::string& bytes) {
    if (auto pong = pongReply(bytes)) return send(connection, *pong);
    if (auto json = JSONValue::decode(bytes); json && json->objectValue()) {
        const JSONValue* type = json->member("type");
        if (type && type->stringValue() == "ack") {
            const JSONValue* code = json->member("code");
            auto value = code ? code->intValue() : std::nullopt;
            if (code && code->numberValue() && value && *value != 0) return;
            std::weak_ptr<KimiCodeServerClient> weak = weak_from_this();
            impl_->queue->async([weak] {
                auto self = weak.lock();
                if (!self) return;
                self->impl_->connected = true;
                self->impl_->reconnectAttempts = 0;
                if (auto callback = self->impl_->callback(&Impl::onConnected)) callback();
            });
            return;
        }
    }
    auto frame = KimiWSInteractionFrame::decode(bytes);
    if (!frame) return;
    FrameHandler handler;
    {
        std::lock_guard guard(impl_->lock);
        handler = impl_->onFrame;
    }
    if (handler) handler(*frame);
}

void KimiCodeServerClient::handleReceiveFailure(const std::shared_ptr<Connection>& connection) {
    {
        std::lock_guard guard(impl_->lock);
        if (impl_->connection != connection) return;
    }
    if (!impl_->stopped) {
        auto reason = connection->stream.reason();
        kimiLog("kimi-code", "Kimi server WebSocket dropped (owner " + instance_.owner + ", close code " +
                                 std::to_string(static_cast<long>(reason.code)) + ", reason " +
                                 closeReasonText(std::string_view(reason.reason.data(), reason.reason.size())) + ")");
    }
    std::weak_ptr<KimiCodeServerClient> weak = weak_from_this();
    impl_->queue->async([weak, connection] {
        auto self = weak.lock();
        if (!self) return;
        Impl& impl = *self->impl_;
        {
            std::lock_guard guard(impl.lock);
            if (impl.connection != connection) return;
            impl.connection.reset();
        }
        impl.connected = false;
        if (auto callback = impl.callback(&Impl::onDisconnect)) callback();
        self->scheduleReconnect();
    });
}

void KimiCodeServerClient::scheduleReconnect() {
    if (impl_->stopped) return;
    int attempt = ++impl_->reconnectAttempts;
    std::weak_ptr<KimiCodeServerClient> weak = weak_from_this();
    impl_->reconnectTimer = impl_->queue->asyncAfter(reconnectDelay(attempt), [weak] {
        auto self = weak.lock();
        if (!self || self->impl_->stopped) return;
        self->generation_ = nextGeneration();
        std::vector<std::string> ids(self->impl_->subscribed.begin(), self->impl_->subscribed.end());
        self->connect(std::move(ids));
    });
}

void KimiCodeServerClient::stop() {
    std::weak_ptr<KimiCodeServerClient> weak = weak_from_this();
    impl_->queue->async([weak] {
        auto self = weak.lock();
        if (!self) return;
        Impl& impl = *self->impl_;
        impl.stopped = true;
        if (impl.reconnectTimer) impl.reconnectTimer->cancel();
        impl.reconnectTimer.reset();
        impl.connected = false;
        std::shared_ptr<Connection> connection;
        {
            std::lock_guard guard(impl.lock);
            connection = impl.connection;
        }
        if (!connection) return;
        asio::post(*impl.io, [connection] {
            connection->stream.async_close(websocket::close_code::normal, [connection](beast::error_code) {
                beast::error_code ignored;
                connection->stream.next_layer().socket().close(ignored);
            });
        });
    });
}

}  // namespace vazadar
