#include "VazadarSessions/Sources/Antigravity/AntigravityDevToolsRoute.hpp"

#include <charconv>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Files/BoundedFileRead.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Net/LoopbackWebSocket.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityConversationFocus.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityUUID.hpp"

namespace vazadar {

namespace {

constexpr std::string_view browserPrefix = "/devtools/browser/";

std::optional<JSONValue> replyObject(std::string_view reply, int64_t id) {
    if (reply.size() > AntigravityDevToolsRoute::messageLimit) return std::nullopt;
    auto decoded = JSONValue::decode(reply);
    if (!decoded || !decoded->objectValue()) return std::nullopt;
    const auto* member = decoded->member("id");
    if (!member || !member->numberValue() || member->intValue() != std::optional<int64_t>(id) ||
        *member->numberValue() != static_cast<double>(id))
        return std::nullopt;
    const auto* result = decoded->member("result");
    if (!result || !result->objectValue()) return std::nullopt;
    return *decoded;
}

enum class Wait { reply, none, failed, timedOut };

}  // namespace

bool AntigravityDevToolsRoute::isProtocolIdentifier(std::string_view text) {
    if (text.empty() || text.size() > 128) return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<AntigravityDevToolsRoute::BrowserEndpoint> AntigravityDevToolsRoute::parseActivePort(std::string_view bytes) {
    if (bytes.size() > portFileLimit || !unicode::isValidUTF8(bytes)) return std::nullopt;
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        size_t nl = bytes.find('\n', start);
        auto line = bytes.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() != 2) return std::nullopt;
    unsigned port = 0;
    auto [end, error] = std::from_chars(lines[0].data(), lines[0].data() + lines[0].size(), port);
    if (error != std::errc() || end != lines[0].data() + lines[0].size()) return std::nullopt;
    if (port < 1024 || port > 65535 || std::to_string(port) != lines[0]) return std::nullopt;
    if (!lines[1].starts_with(browserPrefix) || !isAntigravityUUID(lines[1].substr(browserPrefix.size())))
        return std::nullopt;
    return BrowserEndpoint{static_cast<uint16_t>(port), std::string(lines[1])};
}

std::optional<AntigravityDevToolsRoute::BrowserEndpoint> AntigravityDevToolsRoute::devToolsURL(
    const std::set<uint16_t>& appPorts, const std::filesystem::path& folder) {
    auto path = folder / "DevToolsActivePort";
    auto status = PathStatus::of(path, false);
    if (!status || status->kind != PathStatus::Kind::regular || status->owner != effectiveUserID()) return std::nullopt;
    auto file = readBoundedRegularFile(path, portFileLimit);
    if (!file || file->revision.size > static_cast<int64_t>(portFileLimit)) return std::nullopt;
    auto browser = parseActivePort(file->bytes);
    if (!browser || !appPorts.contains(browser->port)) return std::nullopt;
    return browser;
}

std::optional<std::string> AntigravityDevToolsRoute::commandText(int id, std::string_view method, JSONValue::Object params,
                                                                 const std::optional<std::string>& sessionID) {
    JSONValue::Object command{{"id", id}, {"method", std::string(method)}, {"params", std::move(params)}};
    if (sessionID) command.emplace("sessionId", *sessionID);
    auto text = JSONValue(std::move(command)).sortedJSONData();
    if (!text) return std::nullopt;
    return std::move(*text);
}

std::optional<std::string> AntigravityDevToolsRoute::pageTargetID(std::string_view reply,
                                                                  const std::set<uint16_t>& serverPorts) {
    auto object = replyObject(reply, 1);
    if (!object) return std::nullopt;
    const auto* infos = object->member("result")->member("targetInfos");
    const auto* list = infos ? infos->arrayValue() : nullptr;
    if (!list || list->size() > maxTargets) return std::nullopt;
    std::optional<std::string> first;
    for (const auto& entry : *list) {
        if (!entry.objectValue()) return std::nullopt;
        const auto* type = entry.member("type");
        const auto* target = entry.member("targetId");
        if (!type || type->stringValue() != std::optional<std::string_view>("page")) continue;
        auto id = target ? target->stringValue() : std::nullopt;
        if (!id || !isProtocolIdentifier(*id)) continue;
        const auto* url = entry.member("url");
        auto path = AntigravityConversationFocus::routePath(url ? url->stringValue() : std::nullopt, serverPorts);
        if (!path) continue;
        if (path->starts_with("/c/")) return std::string(*id);
        if (!first) first = std::string(*id);
    }
    return first;
}

std::optional<std::string> AntigravityDevToolsRoute::attachedSessionID(std::string_view reply) {
    auto object = replyObject(reply, 2);
    if (!object) return std::nullopt;
    const auto* session = object->member("result")->member("sessionId");
    auto id = session ? session->stringValue() : std::nullopt;
    if (!id || !isProtocolIdentifier(*id)) return std::nullopt;
    return std::string(*id);
}

std::string AntigravityDevToolsRoute::navigationExpression(const AntigravityConversationRoute& route) {
    std::string literal = "\"/\"";
    if (auto array = JSONValue(JSONValue::Array{route.path()}).sortedJSONData(); array && array->size() >= 2)
        literal = array->substr(1, array->size() - 2);
    return "(() => { const p = " + literal +
           "; if (location.pathname !== p && typeof history.pushState === \"function\") { const s = history.state || "
           "{}; const i = (typeof s.__TSR_index === \"number\" ? s.__TSR_index : 0) + 1; const k = "
           "Math.random().toString(36).slice(2, 10); history.pushState({ __TSR_index: i, key: k, __TSR_key: k }, \"\", "
           "p); } return location.pathname; })()";
}

bool AntigravityDevToolsRoute::evaluationSelected(std::string_view reply, const AntigravityConversationRoute& route) {
    auto object = replyObject(reply, 3);
    if (!object) return false;
    const auto* result = object->member("result");
    if (result->member("exceptionDetails")) return false;
    const auto* inner = result->member("result");
    if (!inner || !inner->objectValue()) return false;
    const auto* type = inner->member("type");
    const auto* value = inner->member("value");
    return type && type->stringValue() == std::optional<std::string_view>("string") && value &&
           value->stringValue() == std::optional<std::string_view>(route.path());
}

AntigravityFocusOutcome AntigravityDevToolsRoute::select(const BrowserEndpoint& browser,
                                                         const AntigravityConversationRoute& route,
                                                         const std::set<uint16_t>& serverPorts, double timeout,
                                                         const AntigravityCancellationFlag& cancellation) {
    double deadline = monotonicSeconds() + (timeout > 0 ? timeout : 0);
    auto cancelled = [&cancellation] { return cancellation.isCancelled(); };
    auto failure = [](LoopbackWebSocket::Failure f) {
        return f == LoopbackWebSocket::Failure::timedOut || f == LoopbackWebSocket::Failure::cancelled
                   ? AntigravityFocusOutcome::timedOut
                   : AntigravityFocusOutcome::failed;
    };
    auto connected = LoopbackWebSocket::connect(browser.port, browser.path, messageLimit, deadline, cancelled);
    if (!connected) return failure(connected.error());
    auto& socket = **connected;

    // One command and its reply: the first message carrying an "id".
    std::optional<AntigravityFocusOutcome> ended;
    auto command = [&](int id, std::string_view method, JSONValue::Object params,
                       const std::optional<std::string>& sessionID) -> std::optional<std::string> {
        auto text = commandText(id, method, std::move(params), sessionID);
        if (!text) return std::nullopt;
        if (auto sent = socket.sendText(*text, deadline); !sent) {
            ended = failure(sent.error());
            return std::nullopt;
        }
        for (int events = 0; events < maxEventsPerCommand; ++events) {
            auto message = socket.receive(deadline);
            if (!message) {
                ended = message.error() == LoopbackWebSocket::Failure::tooLarge ? AntigravityFocusOutcome::rejected
                                                                                : failure(message.error());
                return std::nullopt;
            }
            if (message->size() > messageLimit) return std::nullopt;
            auto decoded = JSONValue::decode(*message);
            if (!decoded || !decoded->objectValue()) return std::nullopt;
            const auto* replyID = decoded->member("id");
            if (!replyID) continue;
            if (replyID->intValue() != std::optional<int64_t>(id)) return std::nullopt;
            return std::move(*message);
        }
        return std::nullopt;
    };

    auto outcome = [&]() -> AntigravityFocusOutcome {
        auto targets = command(1, "Target.getTargets", {}, std::nullopt);
        if (!targets) return ended.value_or(AntigravityFocusOutcome::rejected);
        auto target = pageTargetID(*targets, serverPorts);
        if (!target) return AntigravityFocusOutcome::noWindow;
        auto attached = command(2, "Target.attachToTarget", {{"targetId", *target}, {"flatten", true}}, std::nullopt);
        if (!attached) return ended.value_or(AntigravityFocusOutcome::rejected);
        auto session = attachedSessionID(*attached);
        if (!session) return AntigravityFocusOutcome::rejected;
        auto evaluated = command(3, "Runtime.evaluate",
                                 {{"expression", navigationExpression(route)}, {"returnByValue", true}}, session);
        if (!evaluated) return ended.value_or(AntigravityFocusOutcome::rejected);
        return evaluationSelected(*evaluated, route) ? AntigravityFocusOutcome::selected : AntigravityFocusOutcome::rejected;
    }();
    socket.close(outcome == AntigravityFocusOutcome::timedOut ? 1001 : 1000);
    return outcome;
}

}  // namespace vazadar
