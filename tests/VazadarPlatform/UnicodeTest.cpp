#include <gtest/gtest.h>

#include "VazadarPlatform/Base/Unicode.hpp"

using namespace vazadar::unicode;

TEST(Unicode, GraphemesCountUserPerceivedCharacters) {
    struct Case {
        std::string text;
        size_t count;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"e\u0301", 1},                                   // e + combining acute
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},  // family ZWJ sequence
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},  // two flags
        {"a\r\nb", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
}

TEST(Unicode, PrefixGraphemesEndsOnAGraphemeBoundary) {
    struct Case {
        std::string text;
        size_t n;
        std::string prefix;
    } cases[] = {
        {"e\u0301tude", 2, "e\u0301t"},
        {"ab", 5, "ab"},
        {"abcdef", 3, "abc"},
        {"abc", 3, "abc"},
        {"abc", 0, ""},
        {"abc\u0301d", 3, "abc\u0301"},  // the mark after the last ASCII byte joins it
        {"ab\r\ncd", 3, "ab\r\n"},       // CR LF is one
        {"a\rb", 2, "a\r"},
        {"a\tb\nc", 4, "a\tb\n"},        // controls stand alone
        {"ab\U0001F600c", 3, "ab\U0001F600"},
    };
    for (const auto& c : cases) EXPECT_EQ(prefixGraphemes(c.text, c.n), c.prefix) << c.text << " " << c.n;
}

TEST(Unicode, NormalisationAndEquivalence) {
    EXPECT_EQ(nfc("e\u0301"), "\u00E9");
    EXPECT_TRUE(canonicallyEqual("caf\u00E9", "cafe\u0301"));
    EXPECT_FALSE(canonicallyEqual("Cafe", "cafe"));
}

TEST(Unicode, Utf8CutsAndRepair) {
    std::string s = "a\u00E9\U0001F600";  // 1 + 2 + 4 bytes
    EXPECT_EQ(prefixUTF8(s, 2), "a");
    EXPECT_EQ(prefixUTF8(s, 3), "a\u00E9");
    EXPECT_EQ(prefixUTF8(s, 6), "a\u00E9");
    EXPECT_EQ(prefixUTF8(s, 7), s);
    EXPECT_FALSE(isValidUTF8("\xC3"));
    EXPECT_EQ(sanitizeUTF8("a\xFF" "b"), "a\uFFFD" "b");
    EXPECT_EQ(decodeUTF8("\xE2\x82"), std::u32string(1, U'\uFFFD'));  // one per maximal subpart
}

TEST(Unicode, WhitespaceAndCategories) {
    for (char32_t c : {U' ', U'\t', U'\n', U'\r', U'\u0085', U'\u00A0', U'\u2028', U'\u3000'}) EXPECT_TRUE(isWhitespaceOrNewline(c)) << int(c);
    for (char32_t c : {U'a', U'\u200B', U'\uFEFF'}) EXPECT_FALSE(isWhitespaceOrNewline(c)) << int(c);
    EXPECT_EQ(trimWhitespaceAndNewlines("\u00A0 hi \n\u3000"), "hi");
    EXPECT_EQ(trimWhitespaceAndNewlines(" \n "), "");
    EXPECT_TRUE(isBidiControl(U'\u202E'));
    EXPECT_TRUE(isControl(U'\u0007'));
    EXPECT_TRUE(isFormat(U'\u200B'));
    EXPECT_EQ(lowercased("\u00C9A"), "\u00E9a");
}

TEST(Unicode, ComposedOrder) {
    struct Case {
        std::string a, b;
        int order;
    } cases[] = {
        {"abc", "abd", -1},
        {"Z", "a", -1},
        {"caf\u00E9", "cafe\u0301", 0},  // canonically equivalent
        {"\u00E9", "z", 1},               // by scalar value, not by collation
        {"", "a", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(composedCompare(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(composedCompare(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(Unicode, UTF16RoundTripsAndRepairsWhatItCannotCarry) {
    const std::string text = std::string("a\0\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 11);
    const std::u16string units = utf16FromUTF8(text);
    EXPECT_EQ(units, (std::u16string{u'a', u'\0', u'\u00E9', u'\u20AC', 0xD83D, 0xDE00}));
    EXPECT_EQ(utf8FromUTF16(units), text);
    // Invalid UTF-8 and lone surrogates become U+FFFD.
    EXPECT_EQ(utf16FromUTF8("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(utf8FromUTF16(std::u16string{u'x', 0xD83D}), "x\xEF\xBF\xBD");
    EXPECT_EQ(utf8FromUTF16(std::u16string{0xDE00, u'y'}), "\xEF\xBF\xBDy");
    EXPECT_EQ(utf8FromUTF16(std::u16string{0xD83D, 0xD83D, 0xDE00}), "\xEF\xBF\xBD\xF0\x9F\x98\x80");
}
