#pragma once
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Pad/KeyImage.hpp"

namespace vazadar {

// A 118 x 118 key in the reference palette's background, with `text` centred in its dim
// text colour (no text when empty), as JPEG.
std::optional<std::vector<uint8_t>> makeHandoverKeyImage(const std::string& text);
// The frame written before the keypad is handed back: eight plain keys and "logi" on the
// centre key; empty when an image cannot be made. Built once.
const std::vector<KeyImage>& handoverFrameImages();

}  // namespace vazadar
