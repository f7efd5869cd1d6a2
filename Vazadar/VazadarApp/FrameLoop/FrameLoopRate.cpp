#include "Vazadar/VazadarApp/FrameLoop/FrameLoopRate.hpp"

#include <algorithm>

namespace vazadar {

int64_t FrameLoopRate::pick(FrameLoopMode mode, int64_t fps, bool idle, bool popoverMirrorWanted, bool previewWanted,
                            std::optional<int64_t> paneMaxFPS) {
    if (mode == FrameLoopMode::previewOnly && (popoverMirrorWanted || previewWanted)) {
        if (previewWanted || !paneMaxFPS) return maximum;
        return clampPaneMax(*paneMaxFPS);
    }
    const int64_t base = (mode == FrameLoopMode::planOnly || mode == FrameLoopMode::previewOnly) ? 15 : maximum;
    int64_t rate = std::min(base, std::max<int64_t>(fps, 1));
    if (idle && !popoverMirrorWanted && !previewWanted) rate = std::min(rate, idleMaximum);
    return rate;
}

int64_t FrameLoopRate::clampPaneMax(int64_t fps) { return std::clamp<int64_t>(fps, 1, maximum); }

}  // namespace vazadar
