#include "Vazadar/VazadarApp/SessionFocus/SessionLinkPolicy.hpp"

#include <array>
#include <cctype>

namespace vazadar {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

constexpr std::array<std::string_view, 7> openableSchemes{"https",       "claude", "codex",    "zcode",
                                                          "antigravity", "kimi",   "kimi-code"};

}  // namespace

SessionLinkPolicy::Parts SessionLinkPolicy::parts(const URL& url) {
    Parts out;
    std::string_view text = url.absoluteString;
    auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return out;
    auto scheme = text.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return out;
    for (char c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return out;
    }
    out.scheme = lower(scheme);
    auto rest = text.substr(colon + 1);
    auto end = rest.find_first_of("?#");
    if (end != std::string_view::npos) rest = rest.substr(0, end);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        auto slash = rest.find('/');
        auto authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
        if (!authority.starts_with('[')) {
            if (auto port = authority.find(':'); port != std::string_view::npos) authority = authority.substr(0, port);
        }
        out.host = std::string(authority);
    }
    out.path = std::string(rest);
    return out;
}

bool SessionLinkPolicy::isStateChangingRoute(const URL& url) {
    auto p = parts(url);
    if (p.scheme.empty()) return false;
    if (p.scheme == "claude-cli") return true;
    auto host = lower(p.host);
    auto path = lower(p.path);
    if (p.scheme == "zcode" && host == "workspace" && path.starts_with("/open")) return true;
    if (p.scheme == "claude" && host == "resume") return true;
    if (p.scheme == "claude" && p.host == "code" && path.starts_with("/needs-input")) return true;
    return false;
}

bool SessionLinkPolicy::hasOpenableScheme(const URL& url) {
    auto scheme = parts(url).scheme;
    for (auto allowed : openableSchemes) {
        if (scheme == allowed) return true;
    }
    return false;
}

std::optional<URL> SessionLinkPolicy::claudeCodeDesktopURL(std::string_view hostSessionID) {
    constexpr std::string_view prefix = "local_";
    if (!hostSessionID.starts_with(prefix)) return std::nullopt;
    auto rest = hostSessionID.substr(prefix.size());
    if (rest.empty() || rest.size() > 64) return std::nullopt;
    for (char c : rest) {
        if (c != '-' && !std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    }
    // Every character of the id is unreserved, so it needs no escaping in the query.
    return URL::fromString("claude://code/continue?session=" + std::string(hostSessionID));
}

}  // namespace vazadar
