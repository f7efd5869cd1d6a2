#include "Vazadar/VazadarApp/Settings/SettingsRowLayout.hpp"

#include <algorithm>

namespace vazadar {

SettingsRowLayout::Measurement SettingsRowLayout::measure(std::optional<double> width,
                                                          std::span<const Part> parts) const {
    Measurement m;
    if (parts.empty()) return m;
    Size control;
    if (parts.size() >= 2) control = parts[1](std::nullopt);
    const double idealLabel = parts[0](std::nullopt).width;
    m.available = width.value_or(control.width + spacing + idealLabel);
    const double room = m.available - control.width - spacing;
    const bool emptyControl = control.width == 0 && control.height == 0;
    m.sideBySide = minLabelWidth <= room || emptyControl;
    const Size label = parts[0](m.sideBySide && !emptyControl ? room : m.available);
    m.labelWidth = label.width;
    m.labelHeight = label.height;
    m.controlWidth = control.width;
    m.controlHeight = control.height;
    return m;
}

SettingsRowLayout::Size SettingsRowLayout::sizeThatFits(std::optional<double> width,
                                                        std::span<const Part> parts) const {
    if (parts.empty()) return {};
    const auto m = measure(width, parts);
    const double height = m.sideBySide ? std::max(m.labelHeight, m.controlHeight)
                                       : m.labelHeight + stackedSpacing + m.controlHeight;
    return {m.available, height};
}

SettingsRowLayout::Placement SettingsRowLayout::place(const Frame& bounds, std::span<const Part> parts) const {
    Placement out;
    if (parts.empty()) return out;
    const auto m = measure(bounds.width, parts);
    const double midY = bounds.y + bounds.height / 2;
    if (m.sideBySide) {
        out.label = Frame{bounds.x, midY - m.labelHeight / 2, m.labelWidth, m.labelHeight};
        if (parts.size() >= 2)
            out.control = Frame{bounds.x + bounds.width - m.controlWidth, midY - m.controlHeight / 2, m.controlWidth,
                                m.controlHeight};
    } else {
        out.label = Frame{bounds.x, bounds.y, bounds.width, m.labelHeight};
        if (parts.size() >= 2)
            out.control = Frame{bounds.x, bounds.y + m.labelHeight + stackedSpacing, m.controlWidth, m.controlHeight};
    }
    return out;
}

}  // namespace vazadar
