#pragma once
// Renders the popover's mirror of the pad on its own queue, newest request first. Made with
// a factory of keypad renderers and an integer scale (the frame loop passes 2).
#include <functional>
#include <memory>
#include <optional>

#include "VazadarContracts/Device/KeypadRendering.hpp"
#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"

namespace vazadar {

class PopoverPreviewRenderer {
public:
    using RendererFactory = std::function<std::unique_ptr<KeypadRendering>()>;

    virtual ~PopoverPreviewRenderer() = default;
    // Hidden: pending and latest renders are dropped.
    virtual void setVisible(bool visible) = 0;
    // A changed typeface bumps the renderer's generation and drops its latest picture.
    virtual void setTypeface(std::optional<TypefacePreset> typeface) = 0;
    // Only while visible: kept as the latest request and rendered on the renderer's queue.
    virtual void request(const PadPlan& plan, const Appearance& appearance, const std::optional<DemoLoopClock>& clock,
                         double at) = 0;
};

}  // namespace vazadar
