#pragma once
// What the application sees of a keypad renderer: pages rendered into key images.
#include <cstdint>
#include <optional>
#include <vector>

#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Pad/KeyImage.hpp"
#include "VazadarContracts/Pad/PadLayout.hpp"

namespace vazadar {

class KeypadRendering {
public:
    virtual ~KeypadRendering() = default;
    virtual Appearance appearance() const = 0;
    virtual void setAppearance(const Appearance& appearance) = 0;
    virtual std::vector<KeyImage> render(const PadLayout& layout, double time) = 0;
    virtual std::vector<KeyImage> render(const PadLayout& layout, const std::optional<DemoLoopClock>& clock,
                                         double time) = 0;
    virtual void invalidateKeys(const std::vector<int64_t>& keys) = 0;
    virtual void invalidateAll() = 0;
};

}  // namespace vazadar
