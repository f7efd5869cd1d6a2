#include "VazadarContracts/Pad/PageButton.hpp"

namespace vazadar {

std::string_view toString(PageButton button) {
    switch (button) {
        case PageButton::left: return "left";
        case PageButton::right: return "right";
    }
    return "left";
}

template <>
std::optional<PageButton> fromString<PageButton>(std::string_view text) {
    if (text == "left") return PageButton::left;
    if (text == "right") return PageButton::right;
    return std::nullopt;
}

JSON toJSON(PageButton button) { return JSON(std::string(toString(button))); }

DecodeResult<PageButton> fromJSON(const JSONIn& in, JSONTag<PageButton>) {
    auto text = in.string();
    if (!text) return std::unexpected(text.error());
    if (auto button = fromString<PageButton>(*text)) return *button;
    return std::unexpected(in.corrupted("Cannot initialize PageButton from invalid String value " + *text));
}

}  // namespace vazadar
