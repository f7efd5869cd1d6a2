#pragma once
#include <cstdint>
#include <optional>

namespace vazadar {

// The keypad's key grid in display pixels: origin top-left, x right, y down.
// Keys are numbered row by row from the top-left: 0 1 2 / 3 4 5 / 6 7 8.
struct KeypadGeometry {
    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Rect&) const = default;
    };

    static constexpr int64_t keyCount = 9;
    static constexpr int64_t columns = 3;
    static constexpr int64_t rows = 3;
    static constexpr int64_t keySize = 118;
    static constexpr int64_t originX = 23;
    static constexpr int64_t originY = 6;
    static constexpr int64_t pitch = 158;  // 118-pixel key + 40-pixel gap
    static constexpr Rect panelRect{23, 6, 434, 434};
    static constexpr int64_t maxJPEGBytes = 4075;
    // JPEG bytes the first image report carries: an image within maxJPEGBytes goes in one.
    static constexpr int64_t firstReportPayload = maxJPEGBytes;
    static constexpr int64_t sessionKeysPerPage = 8;
    static constexpr int64_t hubKeyIndex = 8;

    static constexpr bool isValidKeyIndex(int64_t index) { return index >= 0 && index < keyCount; }

    // The key's area on the display; nullopt for an index outside 0...8.
    static constexpr std::optional<Rect> keyRect(int64_t index) {
        if (!isValidKeyIndex(index)) return std::nullopt;
        return Rect{static_cast<double>((index % columns) * pitch + originX),
                    static_cast<double>((index / columns) * pitch + originY),
                    static_cast<double>(keySize), static_cast<double>(keySize)};
    }
};

}  // namespace vazadar
