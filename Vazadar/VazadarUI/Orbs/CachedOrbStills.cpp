#include "Vazadar/VazadarUI/Orbs/CachedOrbStills.hpp"

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

OrbImageState CachedOrbStills::state(const AgentDescriptor& agent, SessionActivity activity, int pixels) {
    OrbImageState state;
    state.palette = agent.palette;
    state.agent = agent.id;
    state.activity = activity;
    state.id = "still-" + agent.id.rawValue;
    state.pixels = StillOrbImages::clampedPixels(pixels);
    return state;
}

QImage CachedOrbStills::orbImage(const AgentDescriptor& agent, SessionActivity activity, int pixels) {
    return images_.image(state(agent, activity, pixels), Date::now().secondsSinceReferenceDate);
}

}  // namespace vazadar
