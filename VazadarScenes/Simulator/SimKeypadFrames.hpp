#pragma once
// Where the intros of a simulator grid scene end and where its steady loop lies, in frames
// from the scene start.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct SimKeypadFrames {
    std::optional<int64_t> introEndA;  // A's last intro frame; none without a decision
    std::optional<int64_t> introEndB;
    int64_t steadyStart = 0;
    int64_t steadyEnd = 0;

    bool operator==(const SimKeypadFrames&) const = default;

    // "wait", "a1b1", "a0b2", "aonly" and "bonly"; built once, read as a copy.
    static std::map<std::string, SimKeypadFrames, std::less<>> byScene();
    // The row of a grid variant, compared exactly.
    static std::optional<SimKeypadFrames> of(std::string_view variant);
};

// 0 for an absent intro or 1 and its value, for each intro; then the two steady frames.
inline void hashInto(Hasher& h, const SimKeypadFrames& f) {
    h.combineAll(f.introEndA, f.introEndB, f.steadyStart, f.steadyEnd);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::SimKeypadFrames);
