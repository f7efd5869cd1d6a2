#include "VazadarContracts/Pad/PadLayout.hpp"

namespace vazadar {

PadLayout::PadLayout() : keys(keyCount, KeyContent::empty()), mode(PadMode::grid()) {}

PadLayout::PadLayout(std::vector<KeyContent> contents, PadMode padMode) : keys(std::move(contents)), mode(std::move(padMode)) {
    if (keys.size() > keyCount) keys.resize(keyCount);
    while (keys.size() < keyCount) keys.push_back(KeyContent::empty());
}

PadLayout PadLayout::empty() {
    static const PadLayout layout;
    return layout;
}

bool PadLayout::setKey(KeyContent content, int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(keyCount)) return false;
    if (static_cast<uint64_t>(index) >= keys.size()) return false;
    keys[static_cast<size_t>(index)] = std::move(content);
    return true;
}

}  // namespace vazadar
