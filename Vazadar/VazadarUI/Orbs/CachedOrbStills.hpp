#pragma once
// The shell's still orbs for the welcome window and the settings pages: an agent's orb in an
// activity at a pixel size, drawn once by the orb raster cache and kept. Main thread only.
#include <QImage>

#include "Vazadar/VazadarUI/Kit/AgentOrbMark.hpp"
#include "Vazadar/VazadarUI/Orbs/StillOrbImages.hpp"

namespace vazadar {

class CachedOrbStills final : public OrbStillSource {
public:
    QImage orbImage(const AgentDescriptor& agent, SessionActivity activity, int pixels) override;

    // The state drawn for an agent's still orb.
    static OrbImageState state(const AgentDescriptor& agent, SessionActivity activity, int pixels);
    // Pictures drawn and kept.
    size_t count() const { return images_.count(); }

private:
    StillOrbImages images_;
};

}  // namespace vazadar
