#pragma once
// What the frame loop reports back: the committed plan, metrics, work counters, the frame
// last put on the keypad and the popover's session key frames.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "VazadarContracts/Pad/PadLayout.hpp"
#include "VazadarContracts/Pad/PadMode.hpp"
#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"

namespace vazadar {

struct FrameLoopPlanInfo {
    int64_t page = 0;
    int64_t pageCount = 1;
    PadMode mode = PadMode::grid();
    bool operator==(const FrameLoopPlanInfo&) const = default;
};

struct FrameLoopMetrics {
    std::optional<double> renderP50;  // seconds
    uint64_t framesRendered = 0;
    bool idle = false;
    int64_t effectiveFPS = 0;
    bool operator==(const FrameLoopMetrics&) const = default;
};

struct FrameLoopWorkCounts {
    uint64_t presentationTicks = 0;
    uint64_t rendererPasses = 0;
    uint64_t sessionKeyOpportunities = 0;
    uint64_t statePublications = 0;
    uint64_t squarePhonePasses = 0;
    uint64_t detailTileRequests = 0;
    uint64_t submissions = 0;
    uint64_t rejectedSubmissions = 0;
    bool operator==(const FrameLoopWorkCounts&) const = default;
};

// The frame last put on the keypad.
struct FrameLoopPadCapture {
    bool driving = false;
    std::array<std::optional<std::vector<uint8_t>>, 9> jpegs;  // all absent unless driving
    std::optional<PadLayout> layout;
    FrameLoopPlanInfo plan;
};

// The popover's orb pictures of one frame.
struct FrameLoopSessionKeyFrames {
    PadPlan plan;
    std::map<int64_t, PadImageRef> images;
    double clock = 0;  // seconds since the reference date
    Appearance appearance;
    bool driving = false;
};

}  // namespace vazadar
