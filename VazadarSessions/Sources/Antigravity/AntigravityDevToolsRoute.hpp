#pragma once
// Brings a conversation forward through the app's DevTools endpoint: reads and checks the
// app's "DevToolsActivePort", then holds a three-command Chrome DevTools Protocol talk over a
// WebSocket (list targets, attach to the conversation page, push a history entry for the route).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityCancellationFlag.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityConversationRoute.hpp"

namespace vazadar {

class AntigravityDevToolsRoute {
public:
    struct BrowserEndpoint {
        uint16_t port = 0;
        std::string path;  // "/devtools/browser/<uuid>"
        bool operator==(const BrowserEndpoint&) const = default;
    };

    static constexpr size_t portFileLimit = 256;
    static constexpr size_t messageLimit = 1024 * 1024;
    static constexpr int maxEventsPerCommand = 32;
    static constexpr size_t maxTargets = 256;

    // From "<folder>/DevToolsActivePort": a regular file (not a link) of ours, at most 256 bytes,
    // naming one of the app's own ports.
    static std::optional<BrowserEndpoint> devToolsURL(const std::set<uint16_t>& appPorts, const std::filesystem::path& folder);
    static std::optional<BrowserEndpoint> parseActivePort(std::string_view bytes);

    static AntigravityFocusOutcome select(const BrowserEndpoint& browser, const AntigravityConversationRoute& route,
                                          const std::set<uint16_t>& serverPorts, double timeout,
                                          const AntigravityCancellationFlag& cancellation);

    static std::optional<std::string> commandText(int id, std::string_view method, JSONValue::Object params,
                                                  const std::optional<std::string>& sessionID);
    static std::optional<std::string> pageTargetID(std::string_view reply, const std::set<uint16_t>& serverPorts);
    static std::optional<std::string> attachedSessionID(std::string_view reply);
    static std::string navigationExpression(const AntigravityConversationRoute& route);
    static bool evaluationSelected(std::string_view reply, const AntigravityConversationRoute& route);
    static bool isProtocolIdentifier(std::string_view text);
};

}  // namespace vazadar
