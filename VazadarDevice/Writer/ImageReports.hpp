#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

inline constexpr size_t imageReportSize = 4095;
inline constexpr size_t firstReportPayload = KeypadGeometry::firstReportPayload;
inline constexpr size_t laterReportPayload = 4090;

struct ImageFrame {
    double x = 0, y = 0, width = 0, height = 0;
};

// Number of 4095-byte image reports a JPEG of `length` bytes needs.
size_t imageReportCount(size_t length);
// The rectangle of key 0...8 on the panel.
ImageFrame keyFrame(int key);
// Cuts a JPEG into image reports (report id 0x14) for the given rectangle.
std::vector<std::vector<uint8_t>> makeImageReports(std::span<const uint8_t> jpeg, bool hold, ImageFrame frame);

}  // namespace vazadar
