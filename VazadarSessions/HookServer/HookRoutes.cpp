// What a request to the hook server means and who answers it.
#include <vector>

#include "VazadarSessions/HookServer/HTTPConnection.hpp"
#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarPlatform/Crypto/ConstantTimeCompare.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarPlatform/Net/HookTransport.hpp"

namespace vazadar {

namespace {

const HTTPResponse& notFound() {
    static const HTTPResponse response{404, "{\"error\":\"not found\"}", std::nullopt};
    return response;
}
const HTTPResponse& methodNotAllowed() {
    static const HTTPResponse response{405, "{\"error\":\"method not allowed\"}", std::nullopt};
    return response;
}
const HTTPResponse& unavailable() {
    static const HTTPResponse response{503, "{\"error\":\"unavailable\"}", std::nullopt};
    return response;
}
const HTTPResponse& timedOut() {
    static const HTTPResponse response{504, "{\"error\":\"timeout\"}", std::nullopt};
    return response;
}
HTTPResponse empty200() { return HTTPResponse{200, "{}", std::nullopt}; }

std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t at = path.find('/', start);
        if (at == std::string_view::npos) {
            pieces.push_back(path.substr(start));
            return pieces;
        }
        pieces.push_back(path.substr(start, at - start));
        start = at + 1;
    }
}

bool queryHas(const std::optional<std::string>& query, std::string_view part) {
    if (!query) return false;
    std::string_view q = *query;
    size_t start = 0;
    while (start <= q.size()) {
        size_t at = q.find('&', start);
        std::string_view piece = q.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (piece == part) return true;
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return false;
}

std::optional<AgentKind> builtInAgentNamed(std::string_view name) {
    for (const auto& kind : AgentKind::builtIns())
        if (kind.rawValue == name) return kind;
    return std::nullopt;
}

bool isAdapterPath(std::string_view path) { return path == "/a" || path.starts_with("/a/"); }

}  // namespace

bool isValidHookEventName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

bool hookBodyHasCodexTranscript(std::string_view body) {
    auto parsed = parseJSON(body);
    if (!parsed || !parsed->is_object()) return false;
    auto it = parsed->find("transcript_path");
    if (it == parsed->end() || !it->is_string()) return false;
    const auto& path = it->get_ref<const std::string&>();
    return path.starts_with("/") && path.find("/.codex/") != std::string::npos;
}

bool HookServer::passesPathCheck(const std::vector<std::string_view>& pieces) const {
    if ((pieces.size() != 4 && pieces.size() != 5) || !pieces[0].empty()) return false;
    const std::string& expected = pieces[1] == "control" ? options_.controlToken : options_.token;
    // An empty expected token matches nothing.
    return !expected.empty() && constantTimeEqual(pieces[2], expected);
}

std::optional<HTTPResponse> HookServer::screenHead(const HTTPRequestHead& head, bool isUnixSocket, HTTPConnection& connection) {
    if (!options_.adapterAPI || !isAdapterPath(head.path)) return std::nullopt;
    if (auto refusal = options_.adapterAPI->guardRequest(head.headers, head.chunked, head.length, isUnixSocket)) {
        rejected();
        return refusal;
    }
    if (connection.isAdapter) return std::nullopt;
    if (adapterConnections_ >= maxAdapterConnections) {
        rejected();
        return HTTPResponse{503, "{\"error\":{\"code\":\"limit_exceeded\",\"message\":\"at most 8 adapter connections\"}}",
                            std::nullopt};
    }
    ++adapterConnections_;
    connection.isAdapter = true;
    return std::nullopt;
}

void HookServer::deliverOnce(HTTPResponse response, std::shared_ptr<bool> once, Reply reply) {
    std::weak_ptr<HookServer> weak = weak_from_this();
    queue_->async([weak, response = std::move(response), once = std::move(once), reply = std::move(reply)] {
        if (!weak.lock() || *once) return;
        *once = true;
        reply(response);
    });
}

void HookServer::forwardToAdapterAPI(HTTPRequest request, Reply reply) {
    auto once = std::make_shared<bool>(false);
    std::weak_ptr<HookServer> weak = weak_from_this();
    bool accepted = options_.adapterAPI->submit(std::move(request), [weak, once, reply](HTTPResponse response) {
        if (auto self = weak.lock()) self->deliverOnce(std::move(response), once, reply);
    });
    if (!accepted) {
        deliverOnce(options_.adapterAPI->busyResponse(), once, reply);
        return;
    }
    queue_->asyncAfter(adapterReplyTimeout, [weak, once, reply] {
        if (auto self = weak.lock())
            self->deliverOnce(HTTPResponse{500,
                                           "{\"error\":{\"code\":\"internal\",\"message\":\"the adapter API did not answer in time\"}}",
                                           std::nullopt},
                              once, reply);
    });
}

HookServer::RouteResult HookServer::route(const HTTPRequest& request, bool isAdapter, bool isUnixSocket, Reply reply) {
    auto respondWith = [](HTTPResponse response) { return RouteResult{RouteKind::respond, std::move(response), {}, {}, false}; };
    auto refuse = [&](const HTTPResponse& response) {
        rejected();
        return respondWith(response);
    };
    if (isAdapter && options_.adapterAPI) {
        forwardToAdapterAPI(request, std::move(reply));
        return RouteResult{RouteKind::adapter, {}, {}, {}, false};
    }
    auto pieces = splitPath(request.path);
    if (!passesPathCheck(pieces)) return refuse(notFound());
    std::string event(pieces.back());

    if (pieces[1] == "h") {
        AgentKind agent = AgentKind::claudeCode;
        if (pieces.size() == 5) {
            auto named = builtInAgentNamed(pieces[3]);
            if (!named) return refuse(notFound());
            agent = *named;
        }
        if (!isValidHookEventName(event)) return refuse(notFound());
        if (request.method != "POST") return refuse(methodNotAllowed());
        if (event == "VazadarPing") return respondWith(empty200());
        if (agent == AgentKind::claudeCode && hookBodyHasCodexTranscript(request.body)) return respondWith(empty200());
        if (agent == AgentKind::codex && event == "PermissionRequest") return respondWith(empty200());
        if (event == "PermissionRequest" && queryHas(request.query, "wait=1") &&
            (agent == AgentKind::claudeCode || agent == AgentKind::zcode) && options_.approvalPolicy &&
            options_.approvalPolicy(agent)) {
            return RouteResult{RouteKind::hold, {}, agent, event, queryHas(request.query, "kind=question")};
        }
        return RouteResult{RouteKind::hook, {}, agent, event, false};
    }

    if (pieces[1] == "c" && pieces.size() == 4) {
        auto command = fromString<ControlCommand>(event);
        if (!command) return refuse(notFound());
        if (request.method != "GET" && request.method != "POST") return refuse(methodNotAllowed());
        std::optional<ControlHandler> handler = options_.control ? options_.control() : std::nullopt;
        if (!handler || !*handler) return respondWith(unavailable());
        auto once = std::make_shared<bool>(false);
        std::weak_ptr<HookServer> weak = weak_from_this();
        controlQueue_->async([weak, handler = *handler, command = *command, once, reply] {
            handler(command, [weak, once, reply](ControlReply answer) {
                if (auto self = weak.lock())
                    self->deliverOnce(HTTPResponse{answer.status, std::move(answer.json), std::nullopt}, once, reply);
            });
        });
        queue_->asyncAfter(controlReplyTimeout, [weak, once, reply] {
            if (auto self = weak.lock()) self->deliverOnce(timedOut(), once, reply);
        });
        return RouteResult{RouteKind::pending, {}, {}, {}, false};
    }

    if (pieces[1] == "control" && pieces.size() == 4 && isUnixSocket) {
        auto action = fromString<TestControlAction>(event);
        if (!action) return refuse(notFound());
        if (request.method != httpMethod(*action)) return refuse(methodNotAllowed());
        std::optional<TestControlHandler> handler = options_.testControl ? options_.testControl() : std::nullopt;
        if (!handler || !*handler) return respondWith(unavailable());
        auto once = std::make_shared<bool>(false);
        std::weak_ptr<HookServer> weak = weak_from_this();
        controlQueue_->async([weak, handler = *handler, testRequest = TestControlRequest{*action, request.body}, once, reply] {
            handler(testRequest, [weak, once, reply](ControlReply answer) {
                if (auto self = weak.lock())
                    self->deliverOnce(HTTPResponse{answer.status, std::move(answer.json), std::nullopt}, once, reply);
            });
        });
        queue_->asyncAfter(options_.testControlReplyTimeout, [weak, once, reply] {
            if (auto self = weak.lock()) self->deliverOnce(timedOut(), once, reply);
        });
        return RouteResult{RouteKind::pending, {}, {}, {}, false};
    }

    return refuse(notFound());
}

void HTTPConnection::handle(HTTPRequest request) {
    auto owner = server.lock();
    if (!owner) return;
    if (owner->passesPathCheck(splitPath(request.path))) trusted = true;
    bool closeAfter = !(request.keepAlive && isAdapter);
    std::weak_ptr<HTTPConnection> weak = weak_from_this();
    HookServer::Reply replyClosure = [weak, closeAfter](HTTPResponse response) {
        if (auto self = weak.lock()) self->reply(response, closeAfter);
    };
    auto result = owner->route(request, isAdapter, transport->isUnixSocket(), replyClosure);
    switch (result.kind) {
    case HookServer::RouteKind::respond:
        send(result.response, closeAfter);
        break;
    case HookServer::RouteKind::hook:
        send(empty200(), closeAfter);
        if (owner->options_.onHook) owner->options_.onHook(result.agent, result.event, request.body, owner->now());
        break;
    case HookServer::RouteKind::hold:
        awaitingReply = true;
        holdsApproval = true;
        if (owner->options_.onHook) owner->options_.onHook(result.agent, result.event, request.body, owner->now());
        owner->beginHold(result.agent, std::move(request.body), result.question, shared_from_this(), replyClosure);
        receiveNext();
        break;
    case HookServer::RouteKind::pending:
    case HookServer::RouteKind::adapter:
        awaitingReply = true;
        break;
    }
}

}  // namespace vazadar
