#pragma once
// A settings row's two parts, label and control: side by side while the label keeps at least
// `minLabelWidth`, else stacked with the control below the label. Further parts are ignored.
// Sizes are in layout points.
#include <functional>
#include <optional>
#include <span>

namespace vazadar {

struct SettingsRowLayout {
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };
    struct Frame {
        double x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Frame&) const = default;
    };
    // A part's size for a proposed width (none: its ideal size); the height is never proposed.
    using Part = std::function<Size(std::optional<double> width)>;

    struct Measurement {
        bool sideBySide = true;
        double labelWidth = 0, labelHeight = 0;
        double controlWidth = 0, controlHeight = 0;
        double available = 0;
        bool operator==(const Measurement&) const = default;
    };
    struct Placement {
        std::optional<Frame> label;
        std::optional<Frame> control;
        bool operator==(const Placement&) const = default;
    };

    double spacing = 16;
    double stackedSpacing = 12;
    double minLabelWidth = 220;

    // Needs at least one part.
    Measurement measure(std::optional<double> width, std::span<const Part> parts) const;
    Size sizeThatFits(std::optional<double> width, std::span<const Part> parts) const;
    Placement place(const Frame& bounds, std::span<const Part> parts) const;
};

}  // namespace vazadar
