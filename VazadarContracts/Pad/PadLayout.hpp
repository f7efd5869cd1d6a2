#pragma once
// One complete keypad page: nine key contents and the mode they were planned for.
#include <cstdint>
#include <vector>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Pad/KeyContent.hpp"
#include "VazadarContracts/Pad/PadMode.hpp"

namespace vazadar {

struct PadLayout {
    static constexpr size_t keyCount = 9;

    std::vector<KeyContent> keys;  // keys 0 to 8
    PadMode mode;

    // Nine empty keys in the grid mode.
    PadLayout();
    // Keeps the first nine contents and pads with empty keys up to nine.
    PadLayout(std::vector<KeyContent> keys, PadMode mode);

    // Nine empty keys in the grid mode; every caller gets its own copy.
    static PadLayout empty();

    // Replaces one key. An index outside 0...8 or outside the current key list is refused:
    // nothing changes and the answer is false.
    [[nodiscard]] bool setKey(KeyContent content, int64_t index);

    bool operator==(const PadLayout&) const = default;
};

inline void hashInto(Hasher& h, const PadLayout& v) { h.combineAll(v.keys, v.mode); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::PadLayout);
