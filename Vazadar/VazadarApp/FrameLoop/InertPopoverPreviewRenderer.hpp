#pragma once
// A popover preview renderer that keeps its visibility and typeface and renders nothing.
#include <atomic>
#include <mutex>

#include "Vazadar/VazadarApp/FrameLoop/PopoverPreviewRenderer.hpp"

namespace vazadar {

class InertPopoverPreviewRenderer final : public PopoverPreviewRenderer {
public:
    InertPopoverPreviewRenderer(RendererFactory factory, int scale) : factory_(std::move(factory)), scale_(scale) {}

    void setVisible(bool visible) override { visible_ = visible; }
    void setTypeface(std::optional<TypefacePreset> typeface) override {
        std::lock_guard guard(lock_);
        typeface_ = typeface;
    }
    void request(const PadPlan&, const Appearance&, const std::optional<DemoLoopClock>&, double) override {}

    bool visible() const { return visible_; }
    int scale() const { return scale_; }

private:
    RendererFactory factory_;
    int scale_;
    std::atomic<bool> visible_ = false;
    std::mutex lock_;
    std::optional<TypefacePreset> typeface_;
};

}  // namespace vazadar
