#pragma once
#include <optional>
#include <string_view>

#include "Hasher.hpp"
#include "JSONCoding.hpp"

namespace vazadar {

// One of the keypad's two page buttons.
enum class PageButton { left, right };

std::string_view toString(PageButton button);
// Exact, case-sensitive: "left" or "right".
std::optional<PageButton> pageButtonFromString(std::string_view text);

Json toJSON(PageButton button);
DecodeResult<PageButton> fromJSON(const JSONIn& in, JSONTag<PageButton>);


}  // namespace vazadar
