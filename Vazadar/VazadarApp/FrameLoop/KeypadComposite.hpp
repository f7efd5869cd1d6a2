#pragma once
// The nine key pictures laid out as they sit on the keypad, in one 434 x 434 picture; and
// the decoding of a key's JPEG into a picture.
#include <cstdint>
#include <span>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"

namespace vazadar {

struct KeypadComposite {
    static constexpr int side = 434;
    static constexpr int keySide = 118;
    static constexpr int pitch = 158;  // key side plus the 40-pixel gap
    // The fill of a key without a picture.
    static constexpr uint8_t missingRed = 11, missingGreen = 9, missingBlue = 8;
};

// Key i's square has its top-left corner at ((i mod 3) x 158, (i div 3) x 158); at most nine
// entries are used. Null when the bitmap cannot be made.
PadImageRef keypadCompositeImage(std::span<const PadImageRef> images);
// The first image of the bytes; null when they hold none.
PadImageRef decodeKeyJPEG(std::span<const uint8_t> jpeg);

}  // namespace vazadar
