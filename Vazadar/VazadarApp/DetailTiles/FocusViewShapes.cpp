#include "Vazadar/VazadarApp/DetailTiles/FocusViewShapes.hpp"

#include <cmath>

namespace vazadar::FocusViewShapes {

int64_t keypadGaps(int64_t width) { return width < 32 ? 2 : 2 * (width / 32); }

PadFocusGeometry keypadGeometry(const PadFocus& focus, int64_t w, int64_t h) {
    const int64_t g2 = keypadGaps(w);
    return PadFocusGeometry::make(focus, 3 * w + g2, 3 * h + g2, g2 / 2, 0, std::nullopt, 0, 0);
}

PadFocusGeometry popoverGeometry(const PadFocus& focus, PopoverFormFactor formFactor, double scale) {
    if (formFactor == PopoverFormFactor::keypad) {
        const auto [w, h] = tilePixelSize(PopoverFormFactor::keypad, 0, scale);
        return keypadGeometry(focus, w, h);
    }
    const auto [canvasWidth, canvasHeight] = canvasMetrics(formFactor);
    PadFocusGeometry geometry = PadFocusGeometry::split(focus, std::lround(scale * canvasWidth),
                                                        std::lround(scale * (canvasHeight + 70)));
    geometry.cornerRadius = std::lround(scale * 6);
    return geometry;
}

SplitTargetContent splitTarget(const FocusContent::Face& face) {
    using Role = PadFocus::Role;
    SplitTargetContent t;
    t.kind = face.role == Role::deny    ? SplitTargetContent::Kind::deny
             : face.role == Role::allow ? SplitTargetContent::Kind::allow
             : face.role == Role::send  ? SplitTargetContent::Kind::send
                                        : SplitTargetContent::Kind::option;
    t.number = face.number;
    t.label = face.label;
    t.picked = face.picked;
    t.multi = face.multi;
    t.readOnly = face.readOnly;
    t.dimmed = face.dimmed;
    t.chosen = face.chosen;
    t.enabled = face.enabled;
    t.progress = face.progress;
    t.countLine = face.countLine;
    t.grid = face.grid;
    std::string gesture;
    if (face.role == Role::deny) gesture = "tap";
    else if (face.role == Role::allow) gesture = "hold";
    else if (face.role == Role::send && face.send) {
        if (face.send->mode == QuestionSendMode::send) gesture = "hold";
        else if (face.send->mode == QuestionSendMode::next || face.send->mode == QuestionSendMode::answerOnMac)
            gesture = "tap";
    }
    if (face.role == Role::option) {
        t.detail = face.detail;
    } else if (face.chosen || face.dimmed) {
        t.keyLabel = face.keyLabel;
    } else if (face.role != Role::send || face.enabled) {
        std::string detail = gesture;
        if (!face.keyLabel.empty()) detail += (detail.empty() ? "" : " \u00B7 ") + ("key " + face.keyLabel);
        t.detail = detail;
        t.keyLabel = face.keyLabel;
    } else {
        t.detail = face.detail;
        t.keyLabel = face.keyLabel;
    }
    return t;
}

}  // namespace vazadar::FocusViewShapes
