#pragma once
#include <cstdint>
#include <vector>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// One encoded key image for the device.
struct KeyImage {
    int64_t index = 0;           // the key, 0...8
    std::vector<uint8_t> jpeg;   // baseline JPEG, 118 x 118, at most KeypadGeometry::maxJPEGBytes
    int64_t contentHash = 0;     // fingerprint of what the image shows, set by its producer

    bool operator==(const KeyImage&) const = default;
};

inline void hashInto(Hasher& h, const KeyImage& v) {
    h.combine(v.index);
    h.combineWord(v.jpeg.size());
    h.combineBytes(v.jpeg.data(), v.jpeg.size());
    h.combine(v.contentHash);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::KeyImage);
