#pragma once
// What a request to the hook server means and who answers it: the token check, hook and
// hold routes, the control and test-control routes answered by their handlers, and the
// adapter API. Every call but the constructor runs on the server queue.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarSessions/HookPayload/ParsedHookBody.hpp"
#include "VazadarSessions/HookServer/ControlReply.hpp"
#include "VazadarSessions/HookServer/HTTPRequestParser.hpp"
#include "VazadarSessions/HookServer/HTTPResponse.hpp"
#include "VazadarSessions/HookServer/HookServerOptions.hpp"

namespace vazadar {

class SerialQueue;

// 1 to 64 ASCII letters.
bool isValidHookEventName(std::string_view name);
// The body is a JSON object whose "transcript_path" is absolute and runs through "/.codex/".
bool hookBodyHasCodexTranscript(const ParsedHookBody& body);

class HookRouter : public std::enable_shared_from_this<HookRouter> {
public:
    using Reply = std::function<void(HTTPResponse)>;

    enum class RouteKind { respond, hook, hold, pending, adapter };
    struct RouteResult {
        RouteKind kind = RouteKind::respond;
        HTTPResponse response;  // respond, hook
        AgentKind agent;        // hook, hold
        std::string event;      // hook, hold
        ParsedHookBody body;    // hook, hold
        bool question = false;  // hold
    };

    // Handlers run on `controlQueue`; answers are delivered on `queue`.
    HookRouter(std::shared_ptr<const HookServerOptions> options, std::shared_ptr<SerialQueue> queue,
               std::shared_ptr<SerialQueue> controlQueue);

    // The path names a route and carries its token.
    bool passesPathCheck(std::string_view path) const;
    // `reply` is called later for the pending and adapter kinds only.
    RouteResult route(const HTTPRequest& request, bool isAdapter, bool isUnixSocket, Reply reply);

private:
    void rejected() const;
    bool passesPathCheck(const std::vector<std::string_view>& pieces) const;
    RouteResult routeHook(const HTTPRequest& request, const std::vector<std::string_view>& pieces);
    void forwardToAdapterAPI(HTTPRequest request, Reply reply);
    // A reply that answers once, on the server queue, and never after the router is gone.
    Reply answerOnce(Reply reply);
    // Posts `request` to `handler` on the control queue; its first answer or, after
    // `timeout` seconds, a 504 goes to `reply`.
    template <class Request>
    RouteResult postToHandler(std::function<void(Request, std::function<void(ControlReply)>)> handler, Request request,
                              double timeout, Reply reply);

    std::shared_ptr<const HookServerOptions> options_;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<SerialQueue> controlQueue_;
};

}  // namespace vazadar
