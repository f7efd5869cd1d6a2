#pragma once
// Phone labels come from outside (the account, the phone itself): each is cleaned before it
// is shown or stored, so it cannot hide or disguise text.
#include <string>
#include <string_view>
#include <unordered_set>

namespace vazadar::PhoneLabel {

// What a label shows at most, in user-perceived characters.
inline constexpr size_t maximumCharacters = 40;

// Letters and symbols that render as blank space (Hangul fillers, the blank Braille pattern).
const std::unordered_set<char32_t>& fillerScalars();

// Drops fillers, control and format characters and line or paragraph separators; keeps at
// most two combining marks in a row (dropped characters do not end a run); trims spaces;
// keeps the first 40 characters. Never empty: "Phone" when nothing is left. Thread-safe.
std::string sanitize(std::string_view label);

}  // namespace vazadar::PhoneLabel
