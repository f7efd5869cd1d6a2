#include "VazadarPhonePad/Trust/PhoneLabel.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {
namespace {

struct LabelCase {
    const char* name;
    std::u32string input;
    std::u32string expected;
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

std::string utf8(const std::u32string& scalars) { return unicode::encodeUTF8(scalars); }

std::u32string repeated(std::u32string_view piece, int count) {
    std::u32string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

class PhoneLabelCases : public ::testing::TestWithParam<LabelCase> {};

TEST_P(PhoneLabelCases, Sanitizes) {
    const auto& c = GetParam();
    EXPECT_EQ(PhoneLabel::sanitize(utf8(c.input)), utf8(c.expected));
}

const std::u32string acute = U"\u0301";

INSTANTIATE_TEST_SUITE_P(
    Labels, PhoneLabelCases,
    ::testing::Values(
        LabelCase{"Empty", U"", U"Phone"},
        LabelCase{"OnlySpaces", U"    ", U"Phone"},
        LabelCase{"OnlyFillers", U"\u3164\u115F\u1160\uFFA0\u2800", U"Phone"},
        LabelCase{"OnlyControls", U"\u0001\u0007\n\t\u007F", U"Phone"},
        LabelCase{"OnlyFormats", U"\u200B\u200D\u202E\uFEFF\U000E0041", U"Phone"},
        LabelCase{"PlainLabelUnchanged", U"Ana's Pixel 8", U"Ana's Pixel 8"},
        LabelCase{"OuterSpacesTrimmedInnerKept", U"  my   phone  ", U"my   phone"},
        LabelCase{"TabBeforeWordDropped", U"\tphone", U"phone"},
        LabelCase{"LineFeedJoinsWords", U"work\nphone", U"workphone"},
        LabelCase{"LineAndParagraphSeparatorsDropped", U"a\u2028b\u2029c", U"abc"},
        LabelCase{"FiveMarksKeepTwo", U"e" + repeated(acute, 5), U"e" + repeated(acute, 2)},
        LabelCase{"DroppedControlDoesNotRestartRun", U"e\u0301\u0007\u0301\u0301", U"e\u0301\u0301"},
        LabelCase{"NewLetterRestartsRun", U"e\u0301f\u0301\u0301", U"e\u0301f\u0301\u0301"},
        LabelCase{"EnclosingMarksCountToo", U"a\u20DD\u20DE\u20DD", U"a\u20DD\u20DE"},
        LabelCase{"SpacingMarkEndsRun", U"\u0915\u093F\u0301\u0301\u0301", U"\u0915\u093F\u0301\u0301"},
        LabelCase{"HangulFillerBetweenLettersDisappears", U"a\u3164b", U"ab"},
        LabelCase{"BrailleBlankAlone", U"\u2800", U"Phone"},
        LabelCase{"RightToLeftOverrideRemoved", U"abc\u202Egnp.exe", U"abcgnp.exe"},
        LabelCase{"JoinedEmojiFallApart", U"\U0001F469\u200D\U0001F4BB", U"\U0001F469\U0001F4BB"},
        LabelCase{"CutAfterFortyCharactersKeepsTrailingSpace",
                  repeated(U"a", 39) + U" " + U"bcdef", repeated(U"a", 39) + U" "},
        LabelCase{"FortyClustersOfMarkedLetters", repeated(U"a\u0301\u0302", 60), repeated(U"a\u0301\u0302", 40)},
        LabelCase{"MarksAreNotWhitespace", U" " + repeated(acute, 3) + U" ", repeated(acute, 2)},
        LabelCase{"LeadingMarksWithoutBaseKeepTwo", repeated(acute, 4) + U"x", repeated(acute, 2) + U"x"}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

TEST(PhoneLabelTest, InvalidUTF8BecomesReplacementCharacters) {
    EXPECT_EQ(PhoneLabel::sanitize("ok\xFF"), "ok\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vazadar
