#include "VazadarPhonePad/RelayNet/RelayClient.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/RelayNet/RelayInboundMessage.hpp"
#include "VazadarPhonePad/RelayNet/RelayOutboundMessages.hpp"
#include "VazadarPhonePad/RelayNet/RelayRouteStore.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

struct RelayClient::Session {
    uint64_t loop = 0;
    std::shared_ptr<RelayWebSocketConnection> socket;
    // Only on the queue.
    bool live = false;
    bool ended = false;
    std::shared_ptr<QueueTimer> ping;
    // Under the client's lock: whether this socket has carried a host registration.
    bool registered = false;
};

namespace {

// "scheme://authority" of an absolute URL, or nothing.
std::optional<std::pair<std::string, std::string>> schemeAndAuthority(std::string_view url) {
    const auto separator = url.find("://");
    if (separator == std::string_view::npos || separator == 0) return std::nullopt;
    const auto end = url.find_first_of("/?#", separator + 3);
    std::string authority(url.substr(separator + 3, end == std::string_view::npos ? std::string_view::npos : end - separator - 3));
    if (authority.empty()) return std::nullopt;
    return std::pair{std::string(url.substr(0, separator)), std::move(authority)};
}

// The host of an absolute URL without its port, or "nil".
std::string hostOf(std::string_view url) {
    auto parts = schemeAndAuthority(url);
    if (!parts) return "nil";
    std::string host = parts->second;
    if (auto at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    if (host.starts_with('[')) return host.substr(0, host.find(']') + 1);
    return host.substr(0, host.find(':'));
}

}  // namespace

std::optional<std::string> RelayClient::defaultBaseURL(const PreferencesStore& defaults) {
    auto value = defaults.string(baseURLKey).value_or("");
    if (!value.starts_with("https://") || !schemeAndAuthority(value)) return std::nullopt;
    return value;
}

std::shared_ptr<RelayClient> RelayClient::make(RelaySigningKeyPair signingKey, Config config, Handlers handlers) {
    return std::shared_ptr<RelayClient>(new RelayClient(std::move(signingKey), std::move(config), std::move(handlers)));
}

RelayClient::RelayClient(RelaySigningKeyPair signingKey, Config config, Handlers handlers)
    : signingKey_(std::move(signingKey)), config_(std::move(config)), handlers_(std::move(handlers)), queue_(std::make_shared<SerialQueue>("com.vazadar.relay.client")) {
    if (!config_.now) config_.now = [] { return Date::now(); };
    if (!config_.pauses) config_.pauses = [](double seconds) { return seconds; };
}

RelayClient::~RelayClient() {
    closeEverything(1000, "disconnect");
    queue_->stop();
}

bool RelayClient::closeEverything(uint16_t code, const std::string& reason) {
    std::shared_ptr<Session> session;
    std::shared_ptr<QueueTimer> timer;
    bool hadLoop;
    {
        std::lock_guard guard(lock_);
        ++loop_;
        hadLoop = std::exchange(loopRunning_, false);
        session = std::exchange(activeSession_, nullptr);
        timer = std::exchange(pauseTimer_, nullptr);
        consecutiveFailures_ = 0;
        inPollFallbackSince_.reset();
    }
    if (timer) timer->cancel();
    if (session) {
        queue_->sync([&] {
            if (session->ping) session->ping->cancel();
            session->socket->close(code, reason);
        });
    }
    return hadLoop;
}

void RelayClient::log(const std::string& message) const { AppLog::log("relay: " + message); }

bool RelayClient::loopCurrent(uint64_t loop) const {
    std::lock_guard guard(lock_);
    return loopRunning_ && loop == loop_;
}

RelayConnectionStatus RelayClient::status() const {
    std::lock_guard guard(lock_);
    return status_;
}

int64_t RelayClient::consecutiveFailures() const {
    std::lock_guard guard(lock_);
    return consecutiveFailures_;
}

int64_t RelayClient::cursor(std::string_view routeText) const {
    std::lock_guard guard(lock_);
    return cursors_.at(routeText);
}

bool RelayClient::isReachable() const {
    const auto current = status();
    return current.kind() == RelayConnectionStatus::Case::connected || current.kind() == RelayConnectionStatus::Case::pollingFallback;
}

void RelayClient::setStatus(const RelayConnectionStatus& status) {
    {
        std::lock_guard guard(lock_);
        if (status_ == status) return;
        status_ = status;
    }
    if (handlers_.onStatusChanged) handlers_.onStatusChanged(status);
}

double RelayClient::recordFailure() {
    int64_t failures;
    RelayConnectionStatus next = RelayConnectionStatus::disconnected();
    {
        std::lock_guard guard(lock_);
        failures = ++consecutiveFailures_;
        if (failures >= config_.backoff.unavailableThreshold) {
            next = RelayConnectionStatus::unavailable(failures);
        } else if (failures >= config_.backoff.pollFallbackFailureThreshold) {
            next = RelayConnectionStatus::pollingFallback();
            if (!inPollFallbackSince_) inPollFallbackSince_ = config_.now();
        }
    }
    setStatus(next);
    return config_.backoff.failureDelay(failures);
}

std::expected<RelayHTTPHeaders, RelayCoreError> RelayClient::signedHeaders(std::string_view method, std::string_view path,
                                                                            std::string_view body, std::optional<std::string> nonce,
                                                                            const RelaySigningKeyPair* key) const {
    const RelaySigningKeyPair& signer = key ? *key : signingKey_;
    const std::string timestamp = std::to_string(static_cast<int64_t>(config_.now().timeIntervalSince1970()));
    if (!nonce || nonce->empty()) {
        auto bytes = RelayCoding::randomBytes(8);
        if (!bytes) return std::unexpected(bytes.error());
        nonce = RelayCoding::hex(*bytes);
    }
    auto signature = signer.signRequest(method, path, body, timestamp, *nonce);
    if (!signature) return std::unexpected(signature.error());
    return RelayHTTPHeaders{{"X-Vazadar-Ts", timestamp},
                            {"X-Vazadar-Nonce", *nonce},
                            {"X-Vazadar-Sig", base64Encode(*signature)},
                            {"X-Vazadar-Mac-Pub", base64Encode(signer.publicKeyRaw())}};
}

std::string RelayClient::requestURL(std::string_view path, std::optional<std::string_view> query) const {
    const auto parts = schemeAndAuthority(config_.baseURL);
    if (!parts) {
        std::string url = config_.baseURL;
        if (!url.ends_with('/') && !path.starts_with('/')) url += '/';
        if (url.ends_with('/') && path.starts_with('/')) url.pop_back();
        return url + std::string(path);
    }
    std::string url = parts->first + "://" + parts->second + std::string(path);
    if (query) url += "?" + std::string(*query);
    return url;
}

std::optional<std::string> RelayClient::hostRegisterText() const {
    if (!handlers_.hostRegistrationInfo) return std::nullopt;
    return RelayOutboundMessages::hostRegister(config_.macId, handlers_.hostRegistrationInfo());
}

// MARK: - Receive loop

void RelayClient::runLoop() {
    uint64_t loop;
    {
        std::lock_guard guard(lock_);
        if (loopRunning_) return;
        loopRunning_ = true;
        loop = ++loop_;
    }
    log("start loop macId=" + config_.macId);
    queue_->async([weak = weak_from_this(), loop] {
        if (auto self = weak.lock()) self->iterate(loop);
    });
}

void RelayClient::iterate(uint64_t loop) {
    if (!loopCurrent(loop)) return;
    bool polling = false;
    {
        std::lock_guard guard(lock_);
        polling = status_.kind() == RelayConnectionStatus::Case::pollingFallback && inPollFallbackSince_ &&
                  config_.now().timeIntervalSince(*inPollFallbackSince_) < config_.backoff.wsRetryFromPollSeconds;
    }
    if (polling) return pollOnce(loop, 20);
    runWebSocketSession(loop);
}

void RelayClient::pause(uint64_t loop, double seconds) {
    if (!loopCurrent(loop)) return;
    auto next = [weak = weak_from_this(), loop] {
        if (auto self = weak.lock()) self->iterate(loop);
    };
    if (seconds <= 0) {
        queue_->async(std::move(next));
        return;
    }
    seconds = config_.pauses(seconds);
    if (seconds <= 0) {
        queue_->async(std::move(next));
        return;
    }
    auto timer = queue_->asyncAfter(seconds, std::move(next));
    std::lock_guard guard(lock_);
    pauseTimer_ = std::move(timer);
}

void RelayClient::runWebSocketSession(uint64_t loop) {
    setStatus(RelayConnectionStatus::connecting());
    auto headers = signedHeaders("GET", "/v1/ws", "");
    if (!headers) {
        log("ws attempt failed signing headers: " + headers.error().description());
        return pause(loop, recordFailure());
    }
    std::string url;
    if (auto parts = schemeAndAuthority(config_.baseURL)) url = (parts->first == "http" ? "ws://" : "wss://") + parts->second + "/v1/ws";
    else url = requestURL("/v1/ws");
    log("ws connecting host=" + hostOf(url) + " macId=" + config_.macId);
    config_.webSockets->connect(queue_->context(), std::move(url), std::move(*headers),
                                [weak = weak_from_this(), loop](std::expected<std::shared_ptr<RelayWebSocketConnection>, std::string> socket) {
                                    auto self = weak.lock();
                                    if (!self) {
                                        if (socket) (*socket)->close(1000, "session_end");
                                        return;
                                    }
                                    if (!socket) {
                                        if (!self->loopCurrent(loop)) return;
                                        self->log("ws connect error: " + socket.error());
                                        return self->pause(loop, self->recordFailure());
                                    }
                                    self->sessionOpened(loop, std::move(*socket));
                                });
}

void RelayClient::sessionOpened(uint64_t loop, std::shared_ptr<RelayWebSocketConnection> socket) {
    auto session = std::make_shared<Session>();
    session->loop = loop;
    session->socket = std::move(socket);
    {
        std::lock_guard guard(lock_);
        if (!loopRunning_ || loop != loop_) {
            session->socket->close(1000, "session_end");
            return;
        }
        activeSession_ = session;
    }
    pingLater(session);
    sendSessionStart(session);
}

void RelayClient::sendSessionStart(const std::shared_ptr<Session>& session) {
    JSON cursors = JSON::object();
    {
        std::lock_guard guard(lock_);
        if (config_.routeStore) cursors = cursors_.resumeObject(*config_.routeStore);
    }
    auto afterRegister = [weak = weak_from_this(), session](bool sent) {
        auto self = weak.lock();
        if (!self) return;
        if (!sent) return self->sessionEnded(session, true);
        self->receiveNext(session);
    };
    auto registerNext = [weak = weak_from_this(), session, afterRegister](bool sent) {
        auto self = weak.lock();
        if (!self) return;
        if (!sent) return self->sessionEnded(session, true);
        auto text = self->hostRegisterText();
        if (!text) return self->receiveNext(session);
        session->socket->send(std::move(*text), [weak = std::weak_ptr(self), session, afterRegister](bool sent) {
            if (auto self = weak.lock(); self && sent) {
                std::lock_guard guard(self->lock_);
                session->registered = true;
            }
            afterRegister(sent);
        });
    };
    auto resume = RelayOutboundMessages::resume(cursors);
    if (!resume) return registerNext(true);
    session->socket->send(std::move(*resume), registerNext);
}

void RelayClient::receiveNext(const std::shared_ptr<Session>& session) {
    session->socket->receive([weak = weak_from_this(), session](std::optional<std::string> text) {
        auto self = weak.lock();
        if (!self) return;
        if (!text) return self->sessionEnded(session, false);
        self->handleMessage(session, *text);
        if (!self->loopCurrent(session->loop)) return self->sessionEnded(session, false);
        self->receiveNext(session);
    });
}

void RelayClient::handleMessage(const std::shared_ptr<Session>& session, const std::string& text) {
    auto message = RelayInboundMessage::parse(text);
    if (message.live && !session->live) {
        session->live = true;
        {
            std::lock_guard guard(lock_);
            consecutiveFailures_ = 0;
            inPollFallbackSince_.reset();
        }
        setStatus(RelayConnectionStatus::connected());
    }
    using M = RelayInboundMessage;
    std::visit(
        [&](auto& event) {
            using E = std::decay_t<decltype(event)>;
            if constexpr (std::is_same_v<E, M::Hello>) {
                {
                    std::lock_guard guard(lock_);
                    if (session->registered) return;
                }
                auto registration = hostRegisterText();
                if (!registration) return;
                session->socket->send(std::move(*registration), [weak = weak_from_this(), session](bool sent) {
                    auto self = weak.lock();
                    if (!self || !sent) return;
                    std::lock_guard guard(self->lock_);
                    session->registered = true;
                });
            } else if constexpr (std::is_same_v<E, M::Env>) {
                const std::string route = RelayCoding::base64URLEncode(event.frame.routeId);
                {
                    std::lock_guard guard(lock_);
                    cursors_.update(route, event.frame.seq);
                }
                if (auto ack = RelayOutboundMessages::ack(route, event.frame.seq)) session->socket->send(std::move(*ack), nullptr);
                if (handlers_.onInboundFrame) handlers_.onInboundFrame(event.frame);
            } else if constexpr (std::is_same_v<E, M::TunnelOpen>) {
                if (handlers_.onTunnelOpen) handlers_.onTunnelOpen(event.tunnelId, event.phoneId, event.phoneEdPub, event.macId);
            } else if constexpr (std::is_same_v<E, M::TunnelInit>) {
                if (handlers_.onTunnelInit) handlers_.onTunnelInit(event.tunnelId, event.ep, event.nonce, event.sig);
            } else if constexpr (std::is_same_v<E, M::TunnelData>) {
                if (handlers_.onTunnelData) handlers_.onTunnelData(event.tunnelId, event.seq, event.ct);
            } else if constexpr (std::is_same_v<E, M::TunnelClose>) {
                if (handlers_.onTunnelClose) handlers_.onTunnelClose(event.tunnelId, event.reason);
            }
        },
        message.event);
}

void RelayClient::sessionEnded(const std::shared_ptr<Session>& session, bool failedStart) {
    if (session->ended) return;
    session->ended = true;
    if (handlers_.onWebSocketDisconnected) handlers_.onWebSocketDisconnected();
    const uint64_t loop = session->loop;
    if (!loopCurrent(loop)) return endSession(session);
    double delay;
    if (!failedStart && session->live) {
        setStatus(RelayConnectionStatus::disconnected());
        delay = std::min(config_.backoff.maxSeconds, std::max(0.1, std::min(config_.backoff.baseSeconds, config_.backoff.maxSeconds)));
    } else {
        delay = recordFailure();
    }
    endSession(session);
    pause(loop, delay);
}

void RelayClient::endSession(const std::shared_ptr<Session>& session) {
    session->ended = true;
    if (session->ping) session->ping->cancel();
    {
        std::lock_guard guard(lock_);
        if (activeSession_ == session) activeSession_ = nullptr;
    }
    session->socket->close(1000, "session_end");
}

void RelayClient::pingLater(const std::shared_ptr<Session>& session) {
    session->ping = queue_->asyncAfter(config_.backoff.pingInterval(), [weak = weak_from_this(), session] {
        auto self = weak.lock();
        if (!self || session->ended) return;
        std::shared_ptr<Session> active;
        {
            std::lock_guard guard(self->lock_);
            active = self->activeSession_;
        }
        if (active) active->socket->send("ping", nullptr);
        self->pingLater(session);
    });
}

// MARK: - Long polling

void RelayClient::pollOnce(uint64_t loop, int wait) {
    const int seconds = std::clamp(wait, 1, 20);
    JSON cursors = JSON::object();
    {
        std::lock_guard guard(lock_);
        if (config_.routeStore) cursors = cursors_.resumeObject(*config_.routeStore);
    }
    auto next = [weak = weak_from_this(), loop] {
        if (auto self = weak.lock()) self->pause(loop, 0);
    };
    JSON object = JSON::object();
    object["cursors"] = std::move(cursors);
    const std::string body = object.dump();
    auto headers = signedHeaders("POST", "/v1/poll", body);
    if (!headers) return next();
    headers->emplace_back("Content-Type", "application/json");
    RelayHTTPExecuting::Request request{"POST", requestURL("/v1/poll", "wait=" + std::to_string(seconds)), std::move(*headers), body,
                                        pollRequestTimeout};
    config_.http->execute(queue_->context(), std::move(request), [weak = weak_from_this(), loop, next](std::optional<RelayHTTPExecuting::Response> response) {
        auto self = weak.lock();
        if (!self || !self->loopCurrent(loop)) return;
        if (response && response->status == 200) {
            auto parsed = parseJSON(response->body);
            const JSON* items = parsed && parsed->is_object() && parsed->contains("items") ? &(*parsed)["items"] : nullptr;
            if (items && items->is_array() && std::all_of(items->begin(), items->end(), [](const JSON& item) { return item.is_object(); })) {
                for (const auto& item : *items) {
                    auto frame = AwayRelayInboundFrame::fromJSON(item);
                    if (!frame) continue;
                    {
                        std::lock_guard guard(self->lock_);
                        self->cursors_.update(RelayCoding::base64URLEncode(frame->routeId), frame->seq);
                    }
                    if (self->handlers_.onInboundFrame) self->handlers_.onInboundFrame(*frame);
                    if (!self->loopCurrent(loop)) return;
                }
            }
        }
        next();
    });
}

// MARK: - Posts

void RelayClient::send(const RelayWireEnvelope& envelope, double timeout, std::function<void(AwayRelaySendResult)> completion) {
    auto fail = [this, &completion](std::string reason) {
        queue_->async([completion, reason = std::move(reason)] { completion(AwayRelaySendResult::unreachable(reason)); });
    };
    auto body = envelope.wireJSON();
    if (!body) return fail("seal_header_error");
    auto headers = signedHeaders("POST", "/v1/env", *body);
    if (!headers) return fail("seal_header_error");
    headers->emplace_back("Content-Type", "application/json");
    RelayHTTPExecuting::Request request{"POST", requestURL("/v1/env"), std::move(*headers), std::move(*body),
                                        std::clamp(std::isnan(timeout) ? defaultSendTimeout : timeout, 0.05, defaultSendTimeout)};
    config_.http->execute(queue_->context(), std::move(request),
                          [eid = envelope.eid(), completion = std::move(completion)](std::optional<RelayHTTPExecuting::Response> response) {
                              if (!response) return completion(AwayRelaySendResult::unreachable("network_error"));
                              completion(RelayReplies::sendResult(response->status, response->headers, response->body, eid));
                          });
}

// MARK: - Enrolment requests

void RelayClient::enrol(const JSON& request, const RelaySigningKeyPair& key,
                        std::function<void(std::expected<JSON, EnrolmentFailure>)> completion) {
    auto fail = [&](EnrolmentFailure failure) {
        queue_->async([completion, failure = std::move(failure)] { completion(std::unexpected(failure)); });
    };
    if (!request.is_object()) return fail(RelayCoreError::invalidPlaintextJSON());
    auto body = RelayCoding::jsonData(request);
    if (!body) return fail(body.error());
    auto headers = signedHeaders("POST", "/v1/route/enroll", *body, std::nullopt, &key);
    if (!headers) return fail(headers.error());
    headers->emplace_back("Content-Type", "application/json");
    RelayHTTPExecuting::Request call{"POST", requestURL("/v1/route/enroll"), std::move(*headers), std::move(*body), enrolTimeout};
    config_.http->execute(queue_->context(), std::move(call), [completion = std::move(completion)](std::optional<RelayHTTPExecuting::Response> response) {
        if (!response) return completion(std::unexpected(TransportFailure{}));
        if (response->status == 200 || response->status == 201) {
            auto parsed = parseJSON(response->body);
            if (!parsed || !parsed->is_object())
                return completion(std::unexpected(RelayEnrolmentError::invalidRoute("non-json enroll response")));
            return completion(std::move(*parsed));
        }
        completion(std::unexpected(RelayEnrolmentError::backendFailed(
            RelayReplies::errorCode(response->body).value_or("http_" + std::to_string(response->status)))));
    });
}

void RelayClient::deleteRoute(const std::string& routeId, const RelaySigningKeyPair& key,
                              std::function<void(std::expected<void, EnrolmentFailure>)> completion) {
    const std::string path = "/v1/route/" + RelayCoding::base64URLEncode(routeId);
    auto headers = signedHeaders("DELETE", path, "", std::nullopt, &key);
    if (!headers) {
        queue_->async([completion, error = headers.error()] { completion(std::unexpected(error)); });
        return;
    }
    RelayHTTPExecuting::Request call{"DELETE", requestURL(path), std::move(*headers), std::nullopt, deleteTimeout};
    config_.http->execute(queue_->context(), std::move(call), [completion = std::move(completion)](std::optional<RelayHTTPExecuting::Response> response) {
        if (!response) return completion(std::unexpected(TransportFailure{}));
        const int status = response->status;
        if ((status >= 200 && status <= 299) || status == 404 || status == 410) return completion({});
        completion(std::unexpected(
            RelayEnrolmentError::backendFailed(RelayReplies::errorCode(response->body).value_or("http_" + std::to_string(status)))));
    });
}

// MARK: - Send chain

void RelayClient::ping(std::function<void(bool sent)> completion) {
    auto work = [weak = weak_from_this(), completion]() {
        auto self = weak.lock();
        std::shared_ptr<Session> session;
        if (self) {
            std::lock_guard guard(self->lock_);
            session = self->activeSession_;
        }
        if (!session) return completion(false);
        session->socket->send("ping", completion);
    };
    if (!queue_->async(work)) completion(false);
}

void RelayClient::sendTunnelAccept(const std::string& tunnelId, const std::string& ep, const std::string& nonce, const std::string& cert,
                                   const std::string& sig) {
    sendJSON(JSON{{"type", "tunnel_accept"}, {"tunnelId", tunnelId}, {"ep", ep}, {"nonce", nonce}, {"cert", cert}, {"sig", sig}});
}

void RelayClient::enqueue(std::string text, bool markHostRegister, std::function<void(bool sent)> completion) {
    auto work = [weak = weak_from_this(), text = std::move(text), markHostRegister, completion]() mutable {
        auto self = weak.lock();
        std::shared_ptr<Session> session;
        if (self) {
            std::lock_guard guard(self->lock_);
            session = self->activeSession_;
            if (session && markHostRegister) session->registered = true;
        }
        if (!session) {
            if (completion) completion(false);
            return;
        }
        session->socket->send(std::move(text), std::move(completion));
    };
    if (!queue_->async(work) && completion) completion(false);
}

bool RelayClient::sendJSON(const JSON& object, std::function<void(bool sent)> completion) {
    auto text = RelayCoding::jsonString(object);
    if (!text) return false;
    enqueue(std::move(*text), false, std::move(completion));
    return true;
}

void RelayClient::tunnelData(const std::string& tunnelId, uint64_t seq, const std::string& ct, std::function<void(bool sent)> completion) {
    auto text = RelayOutboundMessages::tunnelData(tunnelId, seq, ct);
    if (!text) {
        if (completion) completion(false);
        return;
    }
    enqueue(std::move(*text), false, std::move(completion));
}

void RelayClient::sendTunnelClose(const std::string& tunnelId, const std::optional<std::string>& reason) {
    if (auto text = RelayOutboundMessages::tunnelClose(tunnelId, reason)) enqueue(std::move(*text), false, nullptr);
}

void RelayClient::sendHostRegister() {
    queue_->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        if (auto text = self->hostRegisterText()) self->enqueue(std::move(*text), true, nullptr);
    });
}

// MARK: - Wake and stop

void RelayClient::wake(const std::string& reason) {
    queue_->async([weak = weak_from_this(), reason] {
        if (auto self = weak.lock(); self && self->closeEverything(1001, reason)) self->runLoop();
    });
}

void RelayClient::stop() {
    closeEverything(1000, "disconnect");
    setStatus(RelayConnectionStatus::disconnected());
    if (handlers_.onWebSocketDisconnected) {
        queue_->async([weak = weak_from_this()] {
            if (auto self = weak.lock(); self && self->handlers_.onWebSocketDisconnected) self->handlers_.onWebSocketDisconnected();
        });
    }
}

}  // namespace vazadar
