#include "Vazadar/VazadarApp/Popover/PopoverTileFeed.hpp"

namespace vazadar {

void PopoverTileFeed::update(const PopoverTileImages& images, double time) {
    for (const auto& [key, image] : images) slot(key);
    for (const auto& [key, slot] : slots_) {
        const auto found = images.find(key);
        slot->setImage(found == images.end() ? nullptr : found->second);
    }
    clock_.setTime(time);
}

PopoverTileFeed::Slot& PopoverTileFeed::slot(int64_t key) {
    auto& slot = slots_[key];
    if (!slot) slot = std::make_unique<Slot>();
    return *slot;
}

}  // namespace vazadar
