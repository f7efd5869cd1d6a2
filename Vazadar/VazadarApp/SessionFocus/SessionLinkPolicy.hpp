#pragma once
// Which session links may be opened. A link can come from an outside adapter, so only https
// and the agents' own schemes are ever handed to the desktop's opener, and routes that would
// change state in an agent (resume, open a workspace, answer input) never are.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

class SessionLinkPolicy {
public:
    SessionLinkPolicy() = delete;

    // Scheme (lower-cased), host and path of a URL; empty parts when absent.
    struct Parts {
        std::string scheme;
        std::string host;
        std::string path;
    };
    static Parts parts(const URL& url);

    static bool isStateChangingRoute(const URL& url);
    // https, or one of the agents' own schemes.
    static bool hasOpenableScheme(const URL& url);
    // "claude://code/continue?session=<id>" for ids "local_" followed by 1 to 64 characters
    // from "-", digits and ASCII letters.
    static std::optional<URL> claudeCodeDesktopURL(std::string_view hostSessionID);
};

}  // namespace vazadar
