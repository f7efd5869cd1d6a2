#include "VazadarSessions/HookServer/HookRouter.hpp"

#include <vector>

#include "VazadarPlatform/Crypto/ConstantTimeCompare.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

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

HookRouter::RouteResult respondWith(HTTPResponse response) {
    return HookRouter::RouteResult{HookRouter::RouteKind::respond, std::move(response), {}, {}, {}, false};
}

}  // namespace

bool isValidHookEventName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

bool hookBodyHasCodexTranscript(const ParsedHookBody& body) {
    const JSON* parsed = body.object();
    if (!parsed) return false;
    auto it = parsed->find("transcript_path");
    if (it == parsed->end() || !it->is_string()) return false;
    const auto& path = it->get_ref<const std::string&>();
    return path.starts_with("/") && path.find("/.codex/") != std::string::npos;
}

HookRouter::HookRouter(std::shared_ptr<const HookServerOptions> options, std::shared_ptr<SerialQueue> queue,
                       std::shared_ptr<SerialQueue> controlQueue)
    : options_(std::move(options)), queue_(std::move(queue)), controlQueue_(std::move(controlQueue)) {}

void HookRouter::rejected() const {
    if (options_->onRejected) options_->onRejected();
}

bool HookRouter::passesPathCheck(std::string_view path) const { return passesPathCheck(splitPath(path)); }

bool HookRouter::passesPathCheck(const std::vector<std::string_view>& pieces) const {
    if ((pieces.size() != 4 && pieces.size() != 5) || !pieces[0].empty()) return false;
    const std::string& expected = pieces[1] == "control" ? options_->controlToken : options_->token;
    // An empty expected token matches nothing.
    return !expected.empty() && constantTimeEqual(pieces[2], expected);
}

HookRouter::Reply HookRouter::answerOnce(Reply reply) {
    VAZADAR_DCHECK_ON(queue_);
    auto once = std::make_shared<bool>(false);
    std::weak_ptr<HookRouter> weak = weak_from_this();
    return [weak, once, reply = std::move(reply)](HTTPResponse response) {
        auto self = weak.lock();
        if (!self) return;
        self->queue_->async([weak, once, reply, response = std::move(response)] {
            if (!weak.lock() || *once) return;
            *once = true;
            reply(response);
        });
    };
}

template <class Request>
HookRouter::RouteResult HookRouter::postToHandler(std::function<void(Request, std::function<void(ControlReply)>)> handler,
                                                  Request request, double timeout, Reply reply) {
    Reply answer = answerOnce(std::move(reply));
    controlQueue_->async([handler = std::move(handler), request = std::move(request), answer] {
        handler(request, [answer](ControlReply reply) { answer(HTTPResponse{reply.status, std::move(reply.json), std::nullopt}); });
    });
    queue_->asyncAfter(timeout, [answer] { answer(timedOut()); });
    return RouteResult{RouteKind::pending, {}, {}, {}, {}, false};
}

void HookRouter::forwardToAdapterAPI(HTTPRequest request, Reply reply) {
    VAZADAR_DCHECK_ON(queue_);
    Reply answer = answerOnce(std::move(reply));
    if (!options_->adapterAPI->submit(std::move(request), answer)) {
        answer(options_->adapterAPI->busyResponse());
        return;
    }
    queue_->asyncAfter(options_->adapterReplyTimeout, [answer] {
        answer(HTTPResponse{500, "{\"error\":{\"code\":\"internal\",\"message\":\"the adapter API did not answer in time\"}}",
                            std::nullopt});
    });
}

HookRouter::RouteResult HookRouter::routeHook(const HTTPRequest& request, const std::vector<std::string_view>& pieces) {
    VAZADAR_DCHECK_ON(queue_);
    auto refuse = [&](const HTTPResponse& response) {
        rejected();
        return respondWith(response);
    };
    std::string event(pieces.back());
    AgentKind agent = AgentKind::claudeCode;
    if (pieces.size() == 5) {
        auto named = builtInAgentNamed(pieces[3]);
        if (!named) return refuse(notFound());
        agent = *named;
    }
    if (!isValidHookEventName(event)) return refuse(notFound());
    if (request.method != "POST") return refuse(methodNotAllowed());
    if (event == "VazadarPing") return respondWith(empty200());
    if (agent == AgentKind::codex && event == "PermissionRequest") return respondWith(empty200());
    // The one parse of the body: the report to the owner and a hold share it.
    ParsedHookBody body = ParsedHookBody::parse(request.body);
    if (agent == AgentKind::claudeCode && hookBodyHasCodexTranscript(body)) return respondWith(empty200());
    if (event == "PermissionRequest" && queryHas(request.query, "wait=1") &&
        (agent == AgentKind::claudeCode || agent == AgentKind::zcode) && options_->approvalPolicy &&
        options_->approvalPolicy(agent)) {
        return RouteResult{RouteKind::hold, {}, agent, event, std::move(body), queryHas(request.query, "kind=question")};
    }
    return RouteResult{RouteKind::hook, empty200(), agent, event, std::move(body), false};
}

HookRouter::RouteResult HookRouter::route(const HTTPRequest& request, bool isAdapter, bool isUnixSocket, Reply reply) {
    VAZADAR_DCHECK_ON(queue_);
    auto refuse = [&](const HTTPResponse& response) {
        rejected();
        return respondWith(response);
    };
    if (isAdapter && options_->adapterAPI) {
        forwardToAdapterAPI(request, std::move(reply));
        return RouteResult{RouteKind::adapter, {}, {}, {}, {}, false};
    }
    auto pieces = splitPath(request.path);
    if (!passesPathCheck(pieces)) return refuse(notFound());
    std::string_view event = pieces.back();

    if (pieces[1] == "h") return routeHook(request, pieces);

    if (pieces[1] == "c" && pieces.size() == 4) {
        auto command = fromString<ControlCommand>(event);
        if (!command) return refuse(notFound());
        if (request.method != "GET" && request.method != "POST") return refuse(methodNotAllowed());
        auto handler = options_->control ? options_->control() : std::nullopt;
        if (!handler || !*handler) return respondWith(unavailable());
        return postToHandler(std::move(*handler), *command, options_->controlReplyTimeout, std::move(reply));
    }

    if (pieces[1] == "control" && pieces.size() == 4 && isUnixSocket) {
        auto action = fromString<TestControlAction>(event);
        if (!action) return refuse(notFound());
        if (request.method != httpMethod(*action)) return refuse(methodNotAllowed());
        auto handler = options_->testControl ? options_->testControl() : std::nullopt;
        if (!handler || !*handler) return respondWith(unavailable());
        return postToHandler(std::move(*handler), TestControlRequest{*action, request.body}, options_->testControlReplyTimeout,
                             std::move(reply));
    }

    return refuse(notFound());
}

}  // namespace vazadar
