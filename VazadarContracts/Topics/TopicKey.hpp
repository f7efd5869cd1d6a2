#pragma once
// One topic as shown on a key while the topic picker is open.
#include <array>
#include <cstdint>
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Topics/TopicSnapshot.hpp"

namespace vazadar {

struct TopicKey {
    TopicSnapshot topic;
    bool selected = false;
    uint64_t epoch = 0;  // the picker epoch the key was made in

    // "✓ " when selected, "🌐 " when all remote, then the topic's name.
    std::string title() const;
    // The waiting line and the working line; counts of 100 or more read "99+".
    std::array<std::string, 2> countLines() const;
    // The spoken label, with the exact counts.
    std::string accessibilityLabel() const;

    bool operator==(const TopicKey&) const = default;
};

inline void hashInto(Hasher& h, const TopicKey& k) { h.combineAll(k.topic, k.selected, k.epoch); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::TopicKey);
