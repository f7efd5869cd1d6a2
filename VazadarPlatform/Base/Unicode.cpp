#include "VazadarPlatform/Base/Unicode.hpp"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace vazadar::unicode {

namespace {

// Decodes one code point at text[i]; advances i. Invalid bytes give U+FFFD and advance by one.
char32_t nextCodePoint(std::string_view text, size_t& i) {
    int32_t idx = static_cast<int32_t>(i);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), idx, static_cast<int32_t>(text.size()), c);
    i = static_cast<size_t>(idx);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

icu::BreakIterator* graphemeIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> b(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) b.reset();
        return b;
    }();
    return it.get();
}

template <class F>
void forEachGraphemeEnd(std::string_view text, F&& onBoundary) {
    if (text.empty()) return;
    auto* bi = graphemeIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (!bi || U_FAILURE(status)) {
        // Fall back to code points.
        size_t i = 0;
        while (i < text.size()) {
            nextCodePoint(text, i);
            if (!onBoundary(i)) break;
        }
        if (ut) utext_close(ut);
        return;
    }
    bi->setText(ut, status);
    for (int32_t end = bi->next(); end != icu::BreakIterator::DONE; end = bi->next()) {
        if (!onBoundary(static_cast<size_t>(end))) break;
    }
    utext_close(ut);
}

}  // namespace

std::u32string decodeUTF8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) out.push_back(nextCodePoint(text, i));
    return out;
}

void appendUTF8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encodeUTF8(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) appendUTF8(out, c);
    return out;
}

bool isValidUTF8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        int32_t idx = static_cast<int32_t>(i);
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), idx, static_cast<int32_t>(text.size()), c);
        if (c < 0) return false;
        i = static_cast<size_t>(idx);
    }
    return true;
}

std::u16string utf16FromUTF8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out.push_back(static_cast<char16_t>(byte));
            ++i;
            continue;
        }
        const char32_t c = nextCodePoint(text, i);
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            out.push_back(static_cast<char16_t>(U16_LEAD(c)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
    return out;
}

std::string utf8FromUTF16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        char32_t c = unit;
        if (U16_IS_LEAD(unit) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
            c = static_cast<char32_t>(U16_GET_SUPPLEMENTARY(unit, text[i + 1]));
            ++i;
        } else if (U16_IS_SURROGATE(unit)) {
            c = U'\uFFFD';
        }
        appendUTF8(out, c);
    }
    return out;
}

std::string sanitizeUTF8(std::string_view text) {
    if (isValidUTF8(text)) return std::string(text);
    return encodeUTF8(decodeUTF8(text));
}

std::string_view prefixUTF8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Step back over continuation bytes to the start of the cut code point.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
    n->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr, status);
    if (U_FAILURE(status)) return sanitizeUTF8(text);
    return out;
}

bool isASCII(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::string composedForm(std::string_view text) { return isASCII(text) ? std::string(text) : nfc(text); }

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (isASCII(a) && isASCII(b)) return false;
    return nfc(a) == nfc(b);
}

int composedCompare(std::string_view a, std::string_view b) {
    if (a == b) return 0;
    if (isASCII(a) && isASCII(b)) return a < b ? -1 : 1;
    const std::string ka = composedForm(a);
    const std::string kb = composedForm(b);
    if (ka == kb) return 0;
    return ka < kb ? -1 : 1;
}

std::vector<std::string_view> graphemeClusters(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    forEachGraphemeEnd(text, [&](size_t end) {
        out.push_back(text.substr(start, end - start));
        start = end;
        return true;
    });
    return out;
}

size_t graphemeCount(std::string_view text) {
    size_t n = 0;
    forEachGraphemeEnd(text, [&](size_t) {
        ++n;
        return true;
    });
    return n;
}

std::string_view prefixGraphemes(std::string_view text, size_t n) {
    if (n == 0) return text.substr(0, 0);
    // Every two ASCII bytes but CR LF have a boundary between them: a prefix that stays ASCII
    // without CR up to the byte after it needs no break iterator.
    const size_t plain = n < text.size() ? n + 1 : text.size();
    if (std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(plain),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; }))
        return text.substr(0, n);
    size_t count = 0, endAt = text.size();
    forEachGraphemeEnd(text, [&](size_t end) {
        if (++count == n) {
            endAt = end;
            return false;
        }
        return true;
    });
    return text.substr(0, endAt);
}

int8_t generalCategory(char32_t c) { return u_charType(static_cast<UChar32>(c)); }

bool isControl(char32_t c) { return generalCategory(c) == U_CONTROL_CHAR; }
bool isFormat(char32_t c) { return generalCategory(c) == U_FORMAT_CHAR; }
bool isBidiControl(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_BIDI_CONTROL); }
bool isLetter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }
bool isNumber(char32_t c) {
    auto t = generalCategory(c);
    return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}
bool isPunctuation(char32_t c) { return u_ispunct(static_cast<UChar32>(c)); }
bool isSymbol(char32_t c) {
    auto t = generalCategory(c);
    return t == U_MATH_SYMBOL || t == U_CURRENCY_SYMBOL || t == U_MODIFIER_SYMBOL || t == U_OTHER_SYMBOL;
}
bool isEmojiPresentation(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION); }

bool isNewline(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool isWhitespaceOrNewline(char32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
    auto t = generalCategory(c);
    return t == U_SPACE_SEPARATOR || t == U_LINE_SEPARATOR || t == U_PARAGRAPH_SEPARATOR;
}

std::string_view trimWhitespaceAndNewlines(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t i = start;
        if (!isWhitespaceOrNewline(nextCodePoint(text, i))) break;
        start = i;
    }
    size_t end = text.size();
    while (end > start) {
        size_t b = end - 1;
        while (b > start && (static_cast<unsigned char>(text[b]) & 0xC0) == 0x80) --b;
        size_t i = b;
        if (!isWhitespaceOrNewline(nextCodePoint(text, i))) break;
        end = b;
    }
    return text.substr(start, end - start);
}

namespace {
std::string caseMap(std::string_view text, bool upper) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
    icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
    if (upper) icu::CaseMap::utf8ToUpper("", 0, piece, sink, nullptr, status);
    else icu::CaseMap::utf8ToLower("", 0, piece, sink, nullptr, status);
    if (U_FAILURE(status)) return std::string(text);
    return out;
}
}  // namespace

std::string lowercased(std::string_view text) { return caseMap(text, false); }
std::string uppercased(std::string_view text) { return caseMap(text, true); }

}  // namespace vazadar::unicode
