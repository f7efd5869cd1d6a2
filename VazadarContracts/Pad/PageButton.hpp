#pragma once
#include <optional>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

// One of the keypad's two page buttons.
enum class PageButton { left, right };

std::string_view toString(PageButton button);
template <class E>
std::optional<E> fromString(std::string_view raw);
// Exact, case-sensitive: "left" or "right".
template <>
std::optional<PageButton> fromString<PageButton>(std::string_view raw);
inline std::optional<PageButton> pageButtonFromString(std::string_view text) { return fromString<PageButton>(text); }

JSON toJSON(PageButton button);
DecodeResult<PageButton> fromJSON(const JSONIn& in, JSONTag<PageButton>);


}  // namespace vazadar
