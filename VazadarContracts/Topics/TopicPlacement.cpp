#include "VazadarContracts/Topics/TopicPlacement.hpp"

#include <limits>

namespace vazadar {

int64_t TopicPlacement::pageCount() const {
    if (slots.empty()) return 1;
    int64_t m = std::numeric_limits<int64_t>::min();
    for (const auto& [uid, slot] : slots) m = std::max(m, slot);
    if (m < 8) return 1;
    return m / 8 + 1;
}

std::optional<std::string> TopicPlacement::uid(int64_t key, int64_t page) const {
    // Out-of-range products cannot match any slot.
    int64_t base = 0;
    int64_t target = 0;
    if (__builtin_mul_overflow(page, int64_t{8}, &base) || __builtin_add_overflow(base, key, &target)) return std::nullopt;
    for (const auto& [uid, slot] : slots)
        if (slot == target) return uid;
    return std::nullopt;
}

void hashStringSet(Hasher& h, const std::set<std::string>& set) {
    h.combineWord(set.size());
    for (const auto& s : set) h.combine(s);
}

void hashInto(Hasher& h, const TopicPlacement& p) {
    h.combine(p.slots);
    hashStringSet(h, p.pinnedUIDs);
    h.combine(p.revision);
}

}  // namespace vazadar
