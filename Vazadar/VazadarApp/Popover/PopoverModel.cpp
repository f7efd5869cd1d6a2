#include "Vazadar/VazadarApp/Popover/PopoverModel.hpp"

#include "Vazadar/VazadarApp/FrameLoop/PadLayoutIdentity.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"

namespace vazadar {

PadPlan PopoverModel::effectivePlan() const {
    if (presentedPlan) return *presentedPlan;
    if (keypadSnapshot) return *keypadSnapshot;
    return PadLayoutPlanner::plan(sessions, 0, PadMode::grid());
}

bool PopoverModel::keypadReleased() const {
    if (link.is<KeypadLink::NotConnected>()) return false;
    if (takeoverState) return !takeoverState->isSeized();
    return !link.is<KeypadLink::InControl>();
}

std::optional<PopoverTileImages> detailTileImages(const std::optional<PopoverDetailTiles>& tiles, const PadPlan& plan) {
    if (!tiles) return std::nullopt;
    const PadPlan& tilePlan = tiles->plan;
    if (tilePlan == plan) return tiles->images;
    const auto& tileMode = tilePlan.layout.mode;
    const auto& mode = plan.layout.mode;
    if (tileMode.is<PadMode::Focus>() && mode.is<PadMode::Focus>() && tileMode != mode) return tiles->images;
    if (tilePlan.page != plan.page || tilePlan.pageCount != plan.pageCount) return std::nullopt;
    if (tileMode == mode && (mode.is<PadMode::Subagents>() || mode.is<PadMode::Grid>())) return tiles->images;
    if (padLayoutIdentity(tilePlan.layout, std::nullopt) == padLayoutIdentity(plan.layout, std::nullopt)) {
        return tiles->images;
    }
    return std::nullopt;
}

}  // namespace vazadar
