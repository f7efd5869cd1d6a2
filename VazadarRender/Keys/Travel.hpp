#pragma once
// A session's light moving between keys, arriving on one or leaving one.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarRender/Keys/KeyMemory.hpp"

namespace vazadar {

enum class TravelKind { move, arrive, depart };

struct Travel {
    std::string uid;
    TravelKind kind = TravelKind::move;
    std::array<float, 2> from{0, 0};
    int64_t fromKey = 0;
    int64_t toKey = 0;
    double t0 = 0;
    std::optional<KeyMemory> snapshot;

    std::array<float, 2> position(double time) const;
    float weight(int64_t key, float progress) const;
};

}  // namespace vazadar
