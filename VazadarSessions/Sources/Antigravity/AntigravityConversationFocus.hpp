#pragma once
// Brings an Antigravity conversation to the front: finds the app's verified language server,
// then drives the app's page through its DevTools endpoint when one is open, else takes the
// accessibility route. Keeps no state between calls; each call ends with one outcome.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VazadarSessions/Sources/Antigravity/AntigravityCancellationFlag.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityConversationRoute.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityQuestionEndpoint.hpp"

namespace vazadar {

class AntigravityConversationFocus {
public:
    using QueryItems = std::vector<std::pair<std::string, std::optional<std::string>>>;
    using AccessibilityRoute = std::function<AntigravityFocusOutcome(
        const AntigravityConversationRoute&, int32_t appPID, const std::set<uint16_t>& serverPorts,
        const AntigravityCancellationFlag&, double deadline)>;

    struct Environment {
        std::function<std::optional<AntigravityQuestionEndpoint::ServerPorts>()> serverPorts;
        // Where the app keeps "DevToolsActivePort".
        std::filesystem::path appConfigFolder;
        AccessibilityRoute accessibility;
        // Its own app lookup and endpoint, ${XDG_CONFIG_HOME:-~/.config}/Antigravity and the route over
        // AT-SPI and X11.
        static Environment makeDefault();
    };

    // Runs on the caller's thread; `timeout` seconds from the start of the chosen route.
    static AntigravityFocusOutcome select(const AntigravityConversationRoute& route, double timeout,
                                          const AntigravityCancellationFlag& cancellation, const Environment& environment);

    // The route path a page URL shows: https://127.0.0.1:<server port> only, the app's
    // stand-alone settings and terminal pages excluded.
    static std::optional<std::string> routePath(std::optional<std::string_view> url, const std::set<uint16_t>& serverPorts);
    static std::optional<std::string> conversationPath(std::string_view path, const std::optional<QueryItems>& query);
    static bool linkMatches(std::optional<std::string_view> url, const AntigravityConversationRoute& route,
                            const std::set<uint16_t>& serverPorts);
};

}  // namespace vazadar
