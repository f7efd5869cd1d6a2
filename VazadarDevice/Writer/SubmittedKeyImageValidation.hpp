#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vazadar {

// Structural check of a submitted key JPEG: baseline, 8-bit, 118 x 118, 1 or 3 components,
// then one real decode.
struct SubmittedKeyImageValidation {
    static std::optional<std::string> structureError(std::span<const uint8_t> jpeg);
};

}  // namespace vazadar
