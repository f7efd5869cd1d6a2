#pragma once
// What a key remembers between frames.
#include <optional>
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarRender/Drawing/KeyGlyph.hpp"
#include "VazadarRender/Keys/PreparedField.hpp"
#include "VazadarRender/Text/PhaseText.hpp"

namespace vazadar {

struct KeyMemory {
    std::optional<std::string> uid;
    std::string name;
    float seed = 0;
    PhaseText cur;
    std::optional<PhaseText> prev;
    std::optional<std::string> messageKey;
    double streamT0 = 0;
    double observedAt = 0;
    std::optional<PhaseText> focusHeldText;
    std::optional<double> focusStoppedAt;
    bool focusRow3Available = true;
    std::optional<bool> focusRow3AtStop;
    PaletteSetRef pal;
    std::optional<AgentKind> agent;
    std::optional<KeyGlyph::Mark> glyph;
    bool isRemote = false;
    bool isPinned = false;
    std::optional<PhaseText> heldText;
    double holdUntil = 0;
    double shownAt = 0;
    bool heldBack = false;

    bool belongs(const SessionSnapshot& snapshot) const { return uid && *uid == snapshot.uid(); }
};

}  // namespace vazadar
