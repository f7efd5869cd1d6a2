#pragma once
// The popover's focus geometry and the split view's target buttons, derived from the focus
// buttons, the popover's form factor and the focus content's faces.
#include "Vazadar/VazadarApp/Focus/FocusContent.hpp"
#include "VazadarContracts/Pad/PadFocusGeometry.hpp"
#include "VazadarContracts/Pad/PopoverFormFactor.hpp"
#include "VazadarRender/Tiles/SplitTargetContent.hpp"

namespace vazadar::FocusViewShapes {

// The gaps of a 3 × 3 keypad of tiles `width` pixels wide: 2, else 2 × (width ÷ 32).
int64_t keypadGaps(int64_t width);
// A 3 × 3 keypad of tiles w × h with their gaps, fitted as a phone-area focus view.
PadFocusGeometry keypadGeometry(const PadFocus& focus, int64_t width, int64_t height);
// Keypad form factor: the keypad geometry of key 0's pixel size; any other: the split view of
// the canvas and its hub band, with corners of 6 points.
PadFocusGeometry popoverGeometry(const PadFocus& focus, PopoverFormFactor formFactor, double scale);
// One split target button from a key face.
SplitTargetContent splitTarget(const FocusContent::Face& face);

}  // namespace vazadar::FocusViewShapes
