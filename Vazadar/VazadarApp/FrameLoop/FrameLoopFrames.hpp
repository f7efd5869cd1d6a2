#pragma once
// Small functions over one frame's key images that the tick uses.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "VazadarContracts/Pad/KeyContent.hpp"
#include "VazadarContracts/Pad/KeyImage.hpp"
#include "VazadarRender/Keys/KeypadRendererCapabilities.hpp"

namespace vazadar {

struct FrameLoopFrames {
    using PresentedHashes = std::optional<std::vector<std::optional<int64_t>>>;

    // (key, picture) of every session key whose shared orb frame converts to a picture, in key order.
    static std::vector<std::pair<int64_t, PadImageRef>> sessionKeyOrbImages(const std::vector<KeyContent>& keys,
                                                                           const KeypadOrbFrameSharing& renderer);
    // The images of key 6, the deny key of a focus layout, in order.
    static std::vector<KeyImage> denyKeyImages(const std::vector<KeyImage>& images);
    // The images' keys are exactly 0...8.
    static bool isComplete(const std::vector<KeyImage>& images);
    // The keypad reports every image's hash as shown.
    static bool matchesKeypad(const std::vector<KeyImage>& images, const PresentedHashes& presented);
    // Reported, nine entries, none missing.
    static bool allNinePresent(const PresentedHashes& presented);
};

}  // namespace vazadar
