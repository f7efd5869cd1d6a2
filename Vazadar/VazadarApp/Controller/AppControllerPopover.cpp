// The popover's visibility and the detail tiles the frame loop's worker renders for it.
#include <set>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"

namespace vazadar {

namespace {

std::set<int64_t> keysOf(const PopoverTileImages& images) {
    std::set<int64_t> keys;
    for (const auto& [key, image] : images) keys.insert(key);
    return keys;
}

PopoverFormFactor formFactorFor(PopoverLayoutPreference preference) {
    switch (preference) {
    case PopoverLayoutPreference::portrait: return PopoverFormFactor::portrait;
    case PopoverLayoutPreference::landscape: return PopoverFormFactor::landscape;
    case PopoverLayoutPreference::list: return PopoverFormFactor::list;
    case PopoverLayoutPreference::automatic:
    case PopoverLayoutPreference::keypad: break;
    }
    return PopoverFormFactor::keypad;
}

}  // namespace

void AppController::refreshPopoverLayout(bool) {
    checkOnMain(__func__);
    const auto formFactor = formFactorFor(prefs_.popoverLayout());
    if (formFactor == popoverLayout_.formFactor) return;
    if (keyInput_ && keyInput_->popoverKey()) keyInput_->reset();
    popoverLayout_ = PopoverLayoutDescriptor{formFactor, 2.0, popoverLayout_.generation + 1};
    updatePaneDemand();
}

void AppController::setPopoverVisible(bool visible) {
    checkOnMain(__func__);
    if (visible) refreshLivePermissions();
    applyReduceMotion();
    popoverVisible_ = visible;
    refreshPopoverLayout(false);
    if (!visible) {
        keypadLayoutPreview_.reset();
        popoverDetailTiles_.reset();
        popoverTileFeed_.update({}, 0);
    }
    updatePaneDemand();
    changed();
}

void AppController::receivePopoverTiles(const PadPlan& plan, const PopoverLayoutDescriptor& layout,
                                        const PopoverTileImages& images) {
    checkOnMain(__func__);
    // A delivery for another layout, or after the popover hid, is dropped.
    if (!popoverVisible_ || !(layout == popoverLayout_)) return;
    popoverTileFeed_.update(images, Date::now().secondsSinceReferenceDate);
    // New images alone reach the squares through the feed, not through a republished model.
    if (popoverDetailTiles_ && popoverDetailTiles_->layout == layout && popoverDetailTiles_->plan == plan &&
        keysOf(popoverDetailTiles_->images) == keysOf(images))
        return;
    popoverDetailTiles_ = PopoverDetailTiles{plan, layout, images};
    changed();
}

}  // namespace vazadar
