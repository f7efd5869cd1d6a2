#pragma once
// A detail tile worker that keeps what the loop writes, wants no key images, has no popover
// size and renders nothing.
#include <mutex>

#include "Vazadar/VazadarApp/FrameLoop/DetailTileWorker.hpp"

namespace vazadar {

class InertDetailTileWorker final : public DetailTileWorker {
public:
    void setPopoverLayout(std::optional<PopoverLayoutDescriptor> layout) override;
    void setPhoneLayouts(std::unordered_set<PadTileLayout> layouts) override;
    void setDesktopMobileTypeface(std::optional<TypefacePreset> typeface) override;
    void setPopoverSize(std::optional<PopoverSize>) override {}
    void setPhoneImageKeys(ImageKeys keys) override;
    void setPaneOutput(PaneCallback) override {}
    void setPaneEncodeOnStateChangeOnly(bool) override {}
    uint64_t generation() const override;

    std::optional<PopoverLayoutDescriptor> popoverLayout() const override;
    std::optional<PopoverSize> popoverSize() const override { return std::nullopt; }
    ImageKeys phoneImageKeys() const override { return {}; }
    bool needsKeyImages() const override { return false; }

    void submit(DetailTileJob) override {}

private:
    mutable std::mutex lock_;
    uint64_t generation_ = 0;
    std::optional<PopoverLayoutDescriptor> popoverLayout_;
    std::unordered_set<PadTileLayout> phoneLayouts_;
    std::optional<TypefacePreset> desktopMobileTypeface_;
};

}  // namespace vazadar
