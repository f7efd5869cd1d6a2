#pragma once
// The one derivation of a focus view's buttons and question text from a focus-mode page,
// shared by the keypad, phones, popover and panes.
#include <optional>

#include "VazadarContracts/Pad/PadFocus.hpp"
#include "VazadarContracts/Pad/PadLayout.hpp"

namespace vazadar::PadFocusBuilder {

// Nothing outside focus mode, without a focus key, or when the buttons are refused.
std::optional<PadFocus> make(const PadLayout& layout);

}  // namespace vazadar::PadFocusBuilder
