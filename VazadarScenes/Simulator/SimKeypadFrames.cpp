#include "VazadarScenes/Simulator/SimKeypadFrames.hpp"

#include <algorithm>

namespace vazadar {

namespace {

// A steady loop of 120 frames begins 19 frames after the later intro.
SimKeypadFrames afterIntros(int64_t introEndA, int64_t introEndB) {
    const int64_t start = std::max(introEndA, introEndB) + 19;
    return {introEndA, introEndB, start, start + 119};
}

const std::map<std::string, SimKeypadFrames, std::less<>>& table() {
    static const std::map<std::string, SimKeypadFrames, std::less<>> rows = {
        {"wait", {std::nullopt, std::nullopt, 0, 119}},
        // A allowed is done at 4.5 s (frame 135), B at 4.0 s (frame 120).
        {"a1b1", afterIntros(134, 119)},
        // A denied is done at 2.5 s (frame 75).
        {"a0b2", afterIntros(74, 119)},
        {"aonly", {std::nullopt, std::nullopt, 0, 119}},
        {"bonly", {std::nullopt, std::nullopt, 0, 119}},
    };
    return rows;
}

}  // namespace

std::map<std::string, SimKeypadFrames, std::less<>> SimKeypadFrames::byScene() { return table(); }

std::optional<SimKeypadFrames> SimKeypadFrames::of(std::string_view variant) {
    const auto& rows = table();
    if (auto it = rows.find(variant); it != rows.end()) return it->second;
    return std::nullopt;
}

}  // namespace vazadar
