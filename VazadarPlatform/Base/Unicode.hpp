#pragma once
// Unicode helpers on ICU: NFC, grapheme clusters, character categories, white space.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vazadar::unicode {

// UTF-8 <-> code points. Invalid bytes decode as U+FFFD.
std::u32string decodeUTF8(std::string_view text);
std::string encodeUTF8(std::u32string_view codePoints);
void appendUTF8(std::string& out, char32_t codePoint);
bool isValidUTF8(std::string_view text);
// UTF-8 <-> UTF-16 (the text form of script engines). Invalid UTF-8 and lone surrogates
// become U+FFFD; a U+0000 character is kept.
std::u16string utf16FromUTF8(std::string_view text);
std::string utf8FromUTF16(std::u16string_view text);
// Replaces invalid sequences with U+FFFD.
std::string sanitizeUTF8(std::string_view text);

// Longest prefix of at most maxBytes bytes that ends on a code point boundary.
std::string_view prefixUTF8(std::string_view text, size_t maxBytes);

// Canonical composition (NFC).
std::string nfc(std::string_view text);
// Canonical equivalence (Unicode string equality); ASCII texts compare as bytes.
bool canonicallyEqual(std::string_view a, std::string_view b);

bool isASCII(std::string_view text);
// The canonically composed form; ASCII texts are already composed.
std::string composedForm(std::string_view text);
// Order by Unicode scalar value over the composed forms (UTF-8 byte order is scalar order):
// -1, 0 or 1, and canonically equivalent texts compare equal.
int composedCompare(std::string_view a, std::string_view b);
inline bool composedLess(std::string_view a, std::string_view b) { return composedCompare(a, b) < 0; }

// Extended grapheme clusters (user-perceived characters).
std::vector<std::string_view> graphemeClusters(std::string_view text);
size_t graphemeCount(std::string_view text);
// The first n grapheme clusters.
std::string_view prefixGraphemes(std::string_view text, size_t n);

// Unicode general category of a code point (ICU's UCharCategory value).
int8_t generalCategory(char32_t codePoint);
bool isControl(char32_t c);    // Cc
bool isFormat(char32_t c);     // Cf (includes the bidi controls)
bool isBidiControl(char32_t c);
bool isLetter(char32_t c);     // L*
bool isNumber(char32_t c);     // N*
bool isPunctuation(char32_t c);  // P*
bool isSymbol(char32_t c);     // S*
bool isEmojiPresentation(char32_t c);
// White space and newlines: categories Zs, Zl, Zp, U+0009...U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t c);
bool isNewline(char32_t c);  // U+000A...U+000D, U+0085, U+2028, U+2029

std::string_view trimWhitespaceAndNewlines(std::string_view text);

// Lower-case / upper-case mapping (root locale).
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

}  // namespace vazadar::unicode
