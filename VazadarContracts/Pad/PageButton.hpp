#pragma once
#include <optional>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

// One of the keypad's two page buttons.
enum class PageButton { left, right };

template <>
struct RawValueNames<PageButton> {
    static constexpr std::string_view typeName = "PageButton";
    static constexpr RawValueTable<PageButton, 2> table{{{PageButton::left, "left"}, {PageButton::right, "right"}}};
};

inline std::optional<PageButton> pageButtonFromString(std::string_view text) { return fromString<PageButton>(text); }

}  // namespace vazadar
