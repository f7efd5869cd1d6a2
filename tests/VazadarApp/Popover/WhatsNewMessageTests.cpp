#include "Vazadar/VazadarApp/Popover/WhatsNewMessage.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vazadar {
namespace {

std::string repeat(const std::string& unit, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += unit;
    return out;
}

TEST(WhatsNewMessageTest, LongByLengthInCharactersOrByABlankLine) {
    struct Case {
        const char* name;
        std::string message;
        bool isLong;
    };
    const Case cases[] = {
        {"180 characters", std::string(180, 'a'), false},
        {"181 characters", std::string(181, 'a'), true},
        // "e" and a combining acute accent make one character of three bytes.
        {"180 combined characters", repeat("e\xCC\x81", 180), false},
        {"181 combined characters", repeat("e\xCC\x81", 181), true},
        {"blank line", "First.\n\nSecond.", true},
        {"blank line, CRLF", "First.\r\n\r\nSecond.", true},
        {"single breaks", repeat("line of text\n", 7), false},
        {"single CRLF breaks", "one\r\ntwo\r\nthree", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(whatsNewMessageIsLong(c.message), c.isLong) << c.name;
}

}  // namespace
}  // namespace vazadar
