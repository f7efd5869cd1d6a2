#pragma once
// A still picture of the keypad's keys: page 0 of the sessions on the grid, rendered by a new
// key renderer and laid out as the 434 x 434 key composite.
#include <span>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "VazadarContracts/Pad/KeyImage.hpp"
#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

// Runs on the caller's thread; null only when the composite bitmap cannot be made.
PadImageRef keypadPreviewImage(std::span<const SessionSnapshot> sessions, const Appearance& appearance);
// The composite of rendered key images: keys outside 0 to 8 are skipped, a later image of a key
// replaces an earlier one, and a key whose JPEG does not decode shows dark.
PadImageRef keypadPreviewComposite(std::span<const KeyImage> images);

}  // namespace vazadar
