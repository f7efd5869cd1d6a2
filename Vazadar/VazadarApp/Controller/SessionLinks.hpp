#pragma once
// Links that an agent's own application opens, and the pad mode a demo focus command selects.
#include <span>
#include <string>
#include <string_view>

#include "VazadarContracts/Pad/PadMode.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

struct SessionLinks {
    // Scheme, host and path of a link, lower-cased; empty parts when missing.
    struct Parts {
        std::string scheme;
        std::string host;
        std::string path;
        bool operator==(const Parts&) const = default;
    };
    static Parts split(std::string_view url);
    static bool isAgentSessionLink(std::string_view url);
    static PadMode padModeForDemoFocusCommand(std::string_view command, std::span<const SessionSnapshot> sessions);
};

}  // namespace vazadar
