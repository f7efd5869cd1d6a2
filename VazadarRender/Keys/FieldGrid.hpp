#pragma once
// The sampling grid of a light field.
#include <cstdint>
#include <vector>

#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

struct FieldGrid {
    // Pixel sides of one key and of the key panel (three keys and two gaps) at scale 1.
    static constexpr int64_t keySide = KeypadGeometry::keySize;
    static constexpr int64_t panelSide = static_cast<int64_t>(KeypadGeometry::panelRect.width);

    int64_t n = 0;
    std::vector<float> coord;
    std::vector<float> tz;
    float floorY = 1.22f;
    float floorS = 0.85f;

    static const FieldGrid& standardKey();
    static const FieldGrid& standardPanel();
    static FieldGrid key(int64_t scale);
    static FieldGrid panel(int64_t scale);
    // A copy of a panel grid whose bottom key row is lowered towards the single-key profile.
    FieldGrid taperingLastKeyRow(float strength) const;

    bool operator==(const FieldGrid&) const = default;
};

}  // namespace vazadar
