// The pane endpoint's wire side: authentication, the router and its four routes.
#include <algorithm>
#include <cctype>
#include <charconv>

#include "VazadarPlatform/Crypto/ConstantTimeCompare.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Pane/PaneEndpointServer.hpp"
#include "VazadarSessions/Pane/PaneHTTPConnection.hpp"
#include "VazadarSessions/Pane/PaneQueryParameters.hpp"

namespace vazadar {

namespace {

HTTPResponse jsonError(int status, std::string_view error) {
    return HTTPResponse{status, "{\"error\":\"" + std::string(error) + "\"}", std::nullopt};
}

HTTPResponse noContent() { return HTTPResponse{204, {}, std::nullopt}; }

// An optional sign, then ASCII digits only.
template <class I>
std::optional<I> decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    const bool negative = text.front() == '-';
    std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    I value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// An integral JSON number (never a boolean) of at least 1, capped at the frame-rate limit.
std::optional<int64_t> bodyFPS(const JSONValue& value) {
    if (value.kind() != JSONValue::Kind::number) return std::nullopt;
    const double number = *value.numberValue();
    if (!(number >= 1) || number != static_cast<double>(static_cast<int64_t>(std::min(number, 1e18)))) return std::nullopt;
    return std::min<int64_t>(static_cast<int64_t>(std::min(number, 1e18)), PaneEndpointOptions::maxFPS);
}

}  // namespace

std::optional<HTTPResponse> PaneEndpointServer::authenticate(const HTTPRequest& request) const {
    VAZADAR_DCHECK_ON(queue_);
    if (request.headers.contains("origin")) return jsonError(403, "forbidden_origin");
    auto header = request.headers.find("authorization");
    if (!tokenBytes_.empty() && header != request.headers.end() && header->second.size() >= 8 &&
        lowered(std::string_view(header->second).substr(0, 7)) == "bearer " &&
        constantTimeEqual(std::string_view(header->second).substr(7), tokenBytes_))
        return std::nullopt;
    return jsonError(401, "unauthorized");
}

PaneEndpointServer::Routed PaneEndpointServer::route(const HTTPRequest& request, PaneHTTPConnection& connection, Reply reply) {
    VAZADAR_DCHECK_ON(queue_);
    if (auto refusal = authenticate(request)) return {RouteOutcome::immediate, *refusal};
    const auto method = [&](const char* wanted) { return request.method == wanted; };
    const HTTPResponse wrongMethod = jsonError(405, "method not allowed");
    if (request.path == "/v1/pane/state") {
        if (!method("GET")) return {RouteOutcome::immediate, wrongMethod};
        return handleStateRequest(request, connection, std::move(reply));
    }
    if (request.path == "/v1/pane/input") {
        if (!method("POST")) return {RouteOutcome::immediate, wrongMethod};
        return handleInputRequest(request, connection, std::move(reply));
    }
    if (request.path == "/v1/pane/visibility") {
        if (!method("POST")) return {RouteOutcome::immediate, wrongMethod};
        return {RouteOutcome::immediate, handleVisibilityRequest(request, connection)};
    }
    if (request.path == "/v1/pane/unsubscribe") {
        if (!method("POST")) return {RouteOutcome::immediate, wrongMethod};
        return {RouteOutcome::immediate, handleUnsubscribe(connection)};
    }
    return {RouteOutcome::immediate, jsonError(404, "not found")};
}

void PaneEndpointServer::applyPeerVisibility(int32_t peer, const SubscriberVisibility& visibility, bool foregroundPollsOnly) {
    VAZADAR_DCHECK_ON(queue_);
    peerVisibilityOverrides_[peer] = VisibilityOverride{visibility, now()};
    for (auto& [key, waiter] : waiters_) {
        if (waiter.peerPID != peer) continue;
        if (foregroundPollsOnly && waiter.visibility.kind != SubscriberVisibility::Kind::foreground) continue;
        waiter.visibility = visibility;
    }
}

PaneEndpointServer::Routed PaneEndpointServer::handleStateRequest(const HTTPRequest& request, PaneHTTPConnection& connection,
                                                                  Reply reply) {
    VAZADAR_DCHECK_ON(queue_);
    const auto parameters = paneQueryParameters(request.query);
    const auto find = [&](const char* name) -> const std::string* {
        auto it = parameters.find(name);
        return it == parameters.end() ? nullptr : &it->second;
    };
    uint64_t afterSeq = 0;
    if (const auto* text = find("afterSeq")) {
        auto value = decimal<uint64_t>(*text);
        if (!value) return {RouteOutcome::immediate, jsonError(400, "invalid_afterSeq")};
        afterSeq = *value;
    }
    int64_t timeoutMs = options_.maxPollTimeoutMs;
    if (const auto* text = find("timeoutMs")) {
        auto value = decimal<int64_t>(*text);
        if (!value || *value < 0) return {RouteOutcome::immediate, jsonError(400, "invalid_timeoutMs")};
        timeoutMs = std::min(*value, options_.maxPollTimeoutMs);
    }
    std::optional<PaneFormFactorValue> formFactor;
    if (const auto* text = find("formFactor")) {
        formFactor = paneFormFactorFromString(*text);
        if (!formFactor) return {RouteOutcome::immediate, jsonError(400, "invalid_formFactor")};
    }
    std::optional<int64_t> fps;
    const auto* fpsText = find("fps");
    if (!fpsText) fpsText = find("maxFps");
    if (fpsText) {
        auto value = decimal<int64_t>(*fpsText);
        if (!value || *value < 1) return {RouteOutcome::immediate, jsonError(400, "invalid_fps")};
        fps = std::min(*value, PaneEndpointOptions::maxFPS);
    }
    std::optional<bool> visible;
    if (const auto* text = find("visible")) {
        const std::string word = lowered(*text);
        if (word == "1" || word == "true") visible = true;
        else if (word == "0" || word == "false") visible = false;
        else return {RouteOutcome::immediate, jsonError(400, "invalid_visible")};
    }

    const double at = now();
    using V = SubscriberVisibility::Kind;
    SubscriberVisibility visibility;
    if (visible) {
        visibility = *visible ? SubscriberVisibility::foreground(fps.value_or(PaneEndpointOptions::maxFPS))
                              : SubscriberVisibility::hidden();
        if (connection.peerPID) applyPeerVisibility(*connection.peerPID, visibility, false);
    } else {
        bool stored = false;
        if (!connection.visibility) {
            visibility = SubscriberVisibility::legacy();
            if (connection.peerPID) {
                if (auto entry = peerVisibilityOverrides_.find(*connection.peerPID); entry != peerVisibilityOverrides_.end()) {
                    visibility = entry->second.visibility;
                    stored = true;
                }
            }
        } else {
            visibility = *connection.visibility;
            stored = true;
        }
        if (fps && visibility.kind == V::foreground) {
            visibility = SubscriberVisibility::foreground(*fps);
            if (connection.peerPID && stored) applyPeerVisibility(*connection.peerPID, visibility, true);
        }
    }
    connection.visibility = visibility;

    if (formFactor && *formFactor != PaneFormFactorValue::automatic) requestedFormFactor_ = *formFactor;
    const PaneFormFactorValue form = requestedFormFactor_;

    recentSubscriber_ = RecentSubscriber{at, {visibility, connection.peerPID, form}};
    ensureSweepTimer();
    reportDemandIfChanged();

    if (state_.due(afterSeq, state_.host().hostState, visibility)) return {RouteOutcome::immediate, stateResponse(afterSeq)};
    if (timeoutMs == 0) return {RouteOutcome::immediate, noContent()};

    PaneHTTPConnection* key = &connection;
    std::weak_ptr<PaneEndpointServer> weak = weak_from_this();
    PollWaiter waiter{afterSeq,          state_.host().hostState, visibility, connection.peerPID, form,
                      connection.self(), nullptr,                 std::move(reply)};
    waiter.timer = queue_->asyncAfter(static_cast<double>(timeoutMs) / 1000.0, [weak, key] {
        if (auto self = weak.lock()) self->pollTimedOut(key);
    });
    waiters_[key] = std::move(waiter);
    reportDemandIfChanged();
    return {RouteOutcome::heldPoll, {}};
}

void PaneEndpointServer::pollTimedOut(PaneHTTPConnection* connection) {
    VAZADAR_DCHECK_ON(queue_);
    auto node = waiters_.extract(connection);
    if (node.empty()) return;
    PollWaiter& waiter = node.mapped();
    if (waiter.timer) waiter.timer->cancel();
    recentSubscriber_ = RecentSubscriber{now(), {waiter.visibility, waiter.peerPID, waiter.formFactor}};
    reportDemandIfChanged();
    waiter.reply(noContent());
}

PaneEndpointServer::Routed PaneEndpointServer::handleInputRequest(const HTTPRequest& request, PaneHTTPConnection& connection,
                                                                  Reply reply) {
    VAZADAR_DCHECK_ON(queue_);
    if (!state_.ready()) {
        auto result = PaneInputResult::hostNotReady(state_.host().hostState);
        return {RouteOutcome::immediate, HTTPResponse{result.status, result.body, std::nullopt}};
    }
    auto command = PaneInputCommand::decode(request.body);
    if (!command) return {RouteOutcome::immediate, jsonError(400, "invalid_input")};
    if (command->epoch != state_.epoch()) {
        auto result = PaneInputResult::staleEpoch(state_.epoch());
        return {RouteOutcome::immediate, HTTPResponse{result.status, result.body, std::nullopt}};
    }
    if (!onInput_) return {RouteOutcome::immediate, jsonError(503, "unavailable")};

    // Exactly one of the handler's result and the time-out replies; the flag lives on the queue.
    auto fired = std::make_shared<bool>(false);
    std::weak_ptr<PaneEndpointServer> weak = weak_from_this();
    auto complete = [weak, fired, reply](PaneInputResult result) {
        auto self = weak.lock();
        if (!self) return;
        self->queue_->async([fired, reply, result = std::move(result)] {
            if (*fired) return;
            *fired = true;
            reply(HTTPResponse{result.status, result.body, std::nullopt});
        });
    };
    auto handler = onInput_;
    inputQueue_->async([handler, command = *command, peer = connection.peerPID, complete] { handler(command, peer, complete); });
    queue_->asyncAfter(options_.inputReplyTimeout, [complete] { complete(PaneInputResult{504, "{\"error\":\"timeout\"}"}); });
    return {RouteOutcome::pendingInput, {}};
}

HTTPResponse PaneEndpointServer::handleVisibilityRequest(const HTTPRequest& request, PaneHTTPConnection& connection) {
    VAZADAR_DCHECK_ON(queue_);
    auto body = JSONValue::decode(request.body);
    if (!body || body->kind() != JSONValue::Kind::object) return jsonError(400, "invalid_visibility");
    const JSONValue* visibleMember = body->member("visible");
    if (!visibleMember || visibleMember->kind() != JSONValue::Kind::boolean) return jsonError(400, "invalid_visibility");
    int64_t fps = PaneEndpointOptions::maxFPS;
    const JSONValue* fpsMember = body->member("fps");
    if (!fpsMember) fpsMember = body->member("maxFps");
    if (fpsMember) {
        auto value = bodyFPS(*fpsMember);
        if (!value) return jsonError(400, "invalid_fps");
        fps = *value;
    }
    if (const JSONValue* formMember = body->member("formFactor")) {
        auto text = formMember->stringValue();
        auto form = text ? paneFormFactorFromString(*text) : std::nullopt;
        if (!form) return jsonError(400, "invalid_formFactor");
        requestedFormFactor_ = *form;
    }
    const SubscriberVisibility visibility =
        *visibleMember->boolValue() ? SubscriberVisibility::foreground(fps) : SubscriberVisibility::hidden();
    connection.visibility = visibility;
    if (connection.peerPID) applyPeerVisibility(*connection.peerPID, visibility, false);
    recentSubscriber_ = RecentSubscriber{now(), {visibility, connection.peerPID, requestedFormFactor_}};
    ensureSweepTimer();
    reportDemandIfChanged();
    return noContent();
}

HTTPResponse PaneEndpointServer::handleUnsubscribe(PaneHTTPConnection& connection) {
    VAZADAR_DCHECK_ON(queue_);
    if (connection.peerPID) peerVisibilityOverrides_.erase(*connection.peerPID);
    connection.visibility.reset();
    if (waiters_.empty()) recentSubscriber_.reset();
    reportDemandIfChanged();
    return noContent();
}

}  // namespace vazadar
