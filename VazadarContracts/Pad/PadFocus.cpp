#include "VazadarContracts/Pad/PadFocus.hpp"

#include <unordered_set>

namespace vazadar {

std::optional<PadFocus> PadFocus::make(std::vector<Button> buttons, std::optional<std::string> question) {
    if (buttons.empty() || buttons.size() > maxButtons) return std::nullopt;
    std::unordered_set<int64_t> keys;
    for (const auto& b : buttons) {
        if (b.key < 0 || b.key > 8 || b.key == headerKey || b.key == textKey) return std::nullopt;
        if (b.role == Role::header || b.role == Role::text || b.touch == Touch::none) return std::nullopt;
        if (!keys.insert(b.key).second) return std::nullopt;
    }
    return PadFocus(std::move(buttons), std::move(question));
}

}  // namespace vazadar
