#pragma once
// Enumerations with raw text values: one name table per enumeration, and the generic
// toString / fromString / allCases that read it. The JSON forms live in JSONCoding.hpp.
//
//   template <>
//   struct RawValueNames<PageButton> {
//       static constexpr std::string_view typeName = "PageButton";
//       static constexpr RawValueTable<PageButton, 2> table{{{PageButton::left, "left"}, {PageButton::right, "right"}}};
//   };
#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vazadar {

// Specialised next to each enumeration, in declaration order of its cases.
template <class E>
struct RawValueNames;

template <class E, size_t N>
using RawValueTable = std::array<std::pair<E, std::string_view>, N>;

template <class E>
concept RawValueEnum = std::is_enum_v<E> && requires {
    { RawValueNames<E>::typeName } -> std::convertible_to<std::string_view>;
    RawValueNames<E>::table.size();
};

// The raw value; a value outside the table gives the first name.
template <RawValueEnum E>
constexpr std::string_view toString(E value) {
    for (const auto& [v, name] : RawValueNames<E>::table)
        if (v == value) return name;
    return RawValueNames<E>::table.front().second;
}

// Exact, case-sensitive raw value match.
template <class E>
std::optional<E> fromString(std::string_view raw) {
    static_assert(RawValueEnum<E>, "fromString needs a RawValueNames table");
    for (const auto& [v, name] : RawValueNames<E>::table)
        if (name == raw) return v;
    return std::nullopt;
}

// Every case, in table order.
template <RawValueEnum E>
inline constexpr auto allCases = [] {
    std::array<E, RawValueNames<E>::table.size()> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = RawValueNames<E>::table[i].first;
    return out;
}();

}  // namespace vazadar
