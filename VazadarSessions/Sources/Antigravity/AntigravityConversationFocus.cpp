#include "VazadarSessions/Sources/Antigravity/AntigravityConversationFocus.hpp"

#include <algorithm>
#include <boost/url/parse.hpp>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Accessibility/ATSPIAccessibility.hpp"
#include "VazadarPlatform/X11/X11WindowActivation.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityAccessibilityRoute.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityDevToolsRoute.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityLiveAccessibilityTree.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityServices.hpp"

namespace vazadar {

AntigravityConversationFocus::Environment AntigravityConversationFocus::Environment::makeDefault() {
    Environment environment;
    auto services = AntigravityServices::makeDefault();
    environment.serverPorts = [services] { return services->endpoint->verifiedServerPorts(); };
    environment.appConfigFolder = AppPaths::configuration().parent_path() / "Antigravity";
    environment.accessibility = [](const AntigravityConversationRoute& route, int32_t pid,
                                   const std::set<uint16_t>& serverPorts, const AntigravityCancellationFlag& cancellation,
                                   double deadline) {
        auto factory = [pid]() -> std::unique_ptr<AntigravityAccessibilityTree> {
            return std::make_unique<AntigravityLiveAccessibilityTree>(ATSPIAccessibility::shared(),
                                                                      X11WindowActivation::connect(), pid);
        };
        return AntigravityAccessibilityRoute(factory, route, pid, serverPorts, cancellation, deadline).run();
    };
    return environment;
}

AntigravityFocusOutcome AntigravityConversationFocus::select(const AntigravityConversationRoute& route, double timeout,
                                                             const AntigravityCancellationFlag& cancellation,
                                                             const Environment& environment) {
    auto ports = environment.serverPorts ? environment.serverPorts() : std::nullopt;
    if (!ports) return AntigravityFocusOutcome::notRunning;
    if (auto browser = AntigravityDevToolsRoute::devToolsURL(ports->appPorts, environment.appConfigFolder))
        return AntigravityDevToolsRoute::select(*browser, route, ports->serverPorts, timeout, cancellation);
    double deadline = monotonicSeconds() + timeout;
    if (!environment.accessibility) return AntigravityFocusOutcome::notTrusted;
    return environment.accessibility(route, ports->appPID, ports->serverPorts, cancellation, deadline);
}

std::optional<std::string> AntigravityConversationFocus::routePath(std::optional<std::string_view> url,
                                                                   const std::set<uint16_t>& serverPorts) {
    if (!url) return std::nullopt;
    auto parsed = boost::urls::parse_uri_reference(*url);
    if (!parsed) return std::nullopt;
    if (parsed->scheme() != "https" || !parsed->has_authority() || parsed->encoded_host() != "127.0.0.1")
        return std::nullopt;
    if (!parsed->has_port() || parsed->port().empty()) return std::nullopt;
    auto port = parsed->port_number();
    if (port < 1 || !serverPorts.contains(port)) return std::nullopt;
    std::string path = parsed->path();
    if (path.empty()) path = "/";
    if (path.ends_with("-standalone") || path.starts_with("/settings-standalone") ||
        path.starts_with("/terminal-standalone"))
        return std::nullopt;
    std::optional<QueryItems> query;
    if (parsed->has_query()) {
        query.emplace();
        for (auto param : parsed->params())
            query->emplace_back(param.key, param.has_value ? std::optional<std::string>(param.value) : std::nullopt);
    }
    if (auto conversation = conversationPath(path, query)) return conversation;
    return path;
}

std::optional<std::string> AntigravityConversationFocus::conversationPath(std::string_view path,
                                                                          const std::optional<QueryItems>& query) {
    if (!path.starts_with("/c/")) return std::nullopt;
    std::string_view rest = path.substr(3);
    if (rest.empty() || rest.find('/') != std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t plus = rest.find('+', start);
        auto piece = rest.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
        if (!piece.empty()) pieces.push_back(piece);
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    if (pieces.empty()) return std::nullopt;
    if (query) {
        for (const auto& [name, value] : *query) {
            if (name != "focused") continue;
            if (value && !value->empty() && std::find(pieces.begin(), pieces.end(), *value) != pieces.end())
                return "/c/" + *value;
            break;
        }
    }
    return "/c/" + std::string(pieces.front());
}

bool AntigravityConversationFocus::linkMatches(std::optional<std::string_view> url,
                                               const AntigravityConversationRoute& route,
                                               const std::set<uint16_t>& serverPorts) {
    auto path = routePath(url, serverPorts);
    return path && *path == route.path();
}

}  // namespace vazadar
