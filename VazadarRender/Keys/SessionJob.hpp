#pragma once
// What a session's key draws in one frame.
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarRender/Drawing/KeyGlyph.hpp"
#include "VazadarRender/Keys/HubLight.hpp"
#include "VazadarRender/Keys/KeyMemory.hpp"
#include "VazadarRender/Text/PhaseText.hpp"

namespace vazadar {

struct OutgoingText {
    std::string name;
    PhaseText cur;
    float alpha = 1;
    PaletteSetRef pal;
    std::optional<KeyGlyph::Mark> glyph;
    bool isRemote = false;
    bool isPinned = false;
};

struct SessionJob {
    std::string name;
    float seed = 0;
    PhaseText cur;
    std::optional<PhaseText> prev;
    PaletteSetRef pal;
    std::optional<KeyGlyph::Mark> glyph;
    bool isRemote = false;
    bool isPinned = false;
    std::optional<PhaseText> textHold;
    double holdUntil = 0;
    bool resident = true;
    std::vector<KeyLight> travellers;
    float textAlpha = 1;
    std::vector<OutgoingText> outgoing;
    std::optional<std::string> uid;
    std::optional<AgentKind> agent;
    std::optional<DemoLoopClock> clock;

    static SessionJob make(const KeyMemory& memory, double now, const std::optional<DemoLoopClock>& clock);

    bool hasStreamingText() const;
    bool isStatic() const;
    bool isStill() const;
    float textFade(double t) const;
    SessionActivity displayedActivity(double t) const;
    // Four light samples of the orb spread over one frame at T.
    std::vector<FieldSample> fieldSamples(double T) const;
    const PaletteSet& palette() const { return pal ? *pal : PaletteSet::standard(); }
};

}  // namespace vazadar
