#include "Vazadar/VazadarApp/FrameLoop/InertDetailTileWorker.hpp"

namespace vazadar {

void InertDetailTileWorker::setPopoverLayout(std::optional<PopoverLayoutDescriptor> layout) {
    std::lock_guard guard(lock_);
    popoverLayout_ = std::move(layout);
    ++generation_;
}

void InertDetailTileWorker::setPhoneLayouts(std::unordered_set<PadTileLayout> layouts) {
    std::lock_guard guard(lock_);
    phoneLayouts_ = std::move(layouts);
    ++generation_;
}

void InertDetailTileWorker::setDesktopMobileTypeface(std::optional<TypefacePreset> typeface) {
    std::lock_guard guard(lock_);
    desktopMobileTypeface_ = typeface;
    ++generation_;
}

void InertDetailTileWorker::setPhoneImageKeys(ImageKeys) {
    std::lock_guard guard(lock_);
    ++generation_;
}

uint64_t InertDetailTileWorker::generation() const {
    std::lock_guard guard(lock_);
    return generation_;
}

std::optional<PopoverLayoutDescriptor> InertDetailTileWorker::popoverLayout() const {
    std::lock_guard guard(lock_);
    return popoverLayout_;
}

}  // namespace vazadar
