#pragma once
// The slot a device picture sits in: the same height for a given width whatever the device's
// own proportions (1.175 times the width, the width held to 299.49… points), proposing the
// picture its share of that width, top-centred. Sizes are in layout points.
#include <optional>

#include "Vazadar/VazadarApp/Settings/SettingsRowLayout.hpp"

namespace vazadar {

struct DeviceSlotLayout {
    using Size = SettingsRowLayout::Size;
    using Frame = SettingsRowLayout::Frame;

    static constexpr double widthLimit = 299.49210555371536;
    static constexpr double heightRatio = 1.175;
    // The two pictures' shares and aspects; share x aspect is 1.175 for both.
    static constexpr double keypadShare = 1, keypadAspect = 1.175;
    static constexpr double phoneShare = 0.5702078734363503, phoneAspect = 2.0606520090978013;

    // Fraction of the clamped width proposed to the picture.
    double share = keypadShare;
    // The picture's height over its width; read by the picture, not by the slot.
    double aspect = keypadAspect;

    // The slot's size for a proposed width; none or a width that is not finite stands for the limit.
    Size size(std::optional<double> proposedWidth) const;
    // Where the picture goes inside `bounds`: its proposed size, top-centred.
    Frame place(const Frame& bounds) const;
};

}  // namespace vazadar
