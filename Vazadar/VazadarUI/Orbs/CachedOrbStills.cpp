#include "Vazadar/VazadarUI/Orbs/CachedOrbStills.hpp"

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

OrbImageState CachedOrbStills::state(const AgentDescriptor& agent, SessionActivity activity, int pixels) {
    OrbImageState state;
    state.palette = agent.palette;
    state.agent = agent.id;
    state.activity = activity;
    state.id = "still-" + agent.id.rawValue;
    // Each activity its own renderer: one renderer drawn through several activities draws the
    // passage from one to the next instead of the activity.
    state.identityID = state.id + "-" + std::string(toString(activity));
    state.pixels = StillOrbImages::clampedPixels(pixels);
    return state;
}

QImage CachedOrbStills::orbImage(const AgentDescriptor& agent, SessionActivity activity, int pixels) {
    return images_.image(state(agent, activity, pixels), Date::now().secondsSinceReferenceDate);
}

}  // namespace vazadar
