#include "Vazadar/VazadarApp/Controller/SessionLinks.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vazadar {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trim(std::string_view text) {
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

SessionLinks::Parts SessionLinks::split(std::string_view url) {
    Parts parts;
    const auto colon = url.find(':');
    const auto stop = url.find_first_of("/?#");
    if (colon == std::string_view::npos || colon == 0 || (stop != std::string_view::npos && stop < colon)) return parts;
    parts.scheme = lower(url.substr(0, colon));
    auto rest = url.substr(colon + 1);
    rest = rest.substr(0, std::min(rest.find_first_of("?#"), rest.size()));
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = std::min(rest.find('/'), rest.size());
        auto authority = rest.substr(0, slash);
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
        if (const auto port = authority.rfind(':'); port != std::string_view::npos) authority = authority.substr(0, port);
        parts.host = lower(authority);
        rest.remove_prefix(slash);
    }
    parts.path = lower(rest);
    return parts;
}

bool SessionLinks::isAgentSessionLink(std::string_view url) {
    const auto parts = split(url);
    if (parts.scheme == "claude-cli") return true;
    if (parts.scheme == "zcode") return parts.host == "workspace" && parts.path.starts_with("/open");
    if (parts.scheme == "claude") {
        if (parts.host == "resume") return true;
        return parts.host == "code" && parts.path.starts_with("/needs-input");
    }
    return false;
}

PadMode SessionLinks::padModeForDemoFocusCommand(std::string_view command, std::span<const SessionSnapshot> sessions) {
    const auto text = trim(command);
    const auto word = lower(text);
    if (word.empty() || word == "none" || word == "grid") return PadMode::grid();
    auto digits = text;
    if (digits.front() == '+') digits.remove_prefix(1);
    int64_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (!digits.empty() && digits.front() != '+' && error == std::errc() && end == digits.data() + digits.size()) {
        if (index >= 0 && index < static_cast<int64_t>(sessions.size()))
            return PadMode::focus(sessions[static_cast<size_t>(index)].uid());
        return PadMode::grid();
    }
    for (const auto& session : sessions)
        if (session.title == text) return PadMode::focus(session.uid());
    for (const auto& session : sessions)
        if (lower(session.title).find(word) != std::string::npos) return PadMode::focus(session.uid());
    return PadMode::grid();
}

}  // namespace vazadar
