#pragma once
// What one orb shows: theme, palette, activity and its start, the session and the pixel size.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

struct OrbImageState {
    KeypadTheme theme = KeypadTheme::frosted;
    AdapterPaletteSpec palette;
    SessionActivity activity = SessionActivity::empty;
    std::optional<ToolKind> toolKind;
    Date since;
    std::string id;
    std::optional<std::string> identityID;
    AgentKind agent = AgentKind::claudeCode;
    std::string host = "local";
    int64_t pixels = 0;
    double brightness = 1;
    bool followsReduceMotion = false;

    // A snapshot with the state's session, activity and tool and nothing else.
    SessionSnapshot snapshot() const;

    bool operator==(const OrbImageState&) const = default;
};

}  // namespace vazadar
