#include "Vazadar/VazadarApp/Settings/KeypadPreviewImage.hpp"

#include <array>

#include "Vazadar/VazadarApp/FrameLoop/KeypadComposite.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"

namespace vazadar {

PadImageRef keypadPreviewComposite(std::span<const KeyImage> images) {
    std::array<PadImageRef, 9> slots;
    for (const auto& image : images) {
        if (image.index < 0 || image.index > 8) continue;
        slots[static_cast<size_t>(image.index)] = decodeKeyJPEG(image.jpeg);
    }
    return keypadCompositeImage(slots);
}

PadImageRef keypadPreviewImage(std::span<const SessionSnapshot> sessions, const Appearance& appearance) {
    const PadPlan plan = PadLayoutPlanner::plan(sessions, 0, PadMode::grid());
    auto renderer = KeypadRendererFactory::make(appearance);
    const auto images = renderer->render(plan.layout, Date::now().secondsSinceReferenceDate);
    return keypadPreviewComposite(images);
}

}  // namespace vazadar
