#include <gtest/gtest.h>

#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/SessionQualifier.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

TEST(SessionActivityTest, CasesInDeclaredOrderRoundTripByRawValue) {
    const char* names[] = {"empty", "starting", "idle", "thinking", "tool", "streaming", "waitingPermission",
                           "waitingQuestion", "done", "error", "compacting", "offline"};
    ASSERT_EQ(sessionActivityAllCases.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(toString(sessionActivityAllCases[i]), names[i]);
        EXPECT_EQ(fromString<SessionActivity>(names[i]), sessionActivityAllCases[i]);
        EXPECT_EQ(*encodeJSON(sessionActivityAllCases[i]), std::string("\"") + names[i] + "\"");
        EXPECT_EQ(*decodeJSON<SessionActivity>(std::string("\"") + names[i] + "\""), sessionActivityAllCases[i]);
    }
    EXPECT_FALSE(fromString<SessionActivity>("Idle"));
    EXPECT_FALSE(fromString<SessionActivity>("WaitingPermission"));
    EXPECT_FALSE(fromString<SessionActivity>("idle "));
    EXPECT_FALSE(fromString<SessionActivity>(""));
}

TEST(SessionActivityTest, WaitingAndWorkingPredicates) {
    for (SessionActivity a : sessionActivityAllCases) {
        EXPECT_FALSE(isWaiting(a) && isWorking(a)) << toString(a);
        bool waiting = a == SessionActivity::waitingPermission || a == SessionActivity::waitingQuestion;
        bool working = a == SessionActivity::thinking || a == SessionActivity::tool || a == SessionActivity::streaming ||
                       a == SessionActivity::compacting;
        EXPECT_EQ(isWaiting(a), waiting) << toString(a);
        EXPECT_EQ(isWorking(a), working) << toString(a);
    }
}

TEST(SessionActivityTest, DecodeErrors) {
    auto unknown = decodeJSON<SessionActivity>("\"sleeping\"");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().kind, DecodeError::Kind::dataCorrupted);
    auto number = decodeJSON<SessionActivity>("3");
    ASSERT_FALSE(number);
    EXPECT_EQ(number.error().kind, DecodeError::Kind::typeMismatch);
    auto toolUnknown = decodeJSON<ToolKind>("\"Shell\"");
    ASSERT_FALSE(toolUnknown);
    EXPECT_EQ(toolUnknown.error().kind, DecodeError::Kind::dataCorrupted);
    auto qualifierBool = decodeJSON<SessionQualifier>("true");
    ASSERT_FALSE(qualifierBool);
    EXPECT_EQ(qualifierBool.error().kind, DecodeError::Kind::typeMismatch);
}

TEST(ToolKindTest, CasesInDeclaredOrder) {
    const char* names[] = {"shell", "edit", "read", "web", "delegate", "plan", "integration", "other"};
    ASSERT_EQ(toolKindAllCases.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(toString(toolKindAllCases[i]), names[i]);
        EXPECT_EQ(fromString<ToolKind>(names[i]), toolKindAllCases[i]);
        EXPECT_EQ(*decodeJSON<ToolKind>(std::string("\"") + names[i] + "\""), toolKindAllCases[i]);
    }
}

TEST(SessionQualifierTest, RawValuesAndTitles) {
    struct Case {
        SessionQualifier q;
        const char* raw;
        const char* title;
    } cases[] = {
        {SessionQualifier::hostDisconnected, "hostDisconnected", "Host disconnected"},
        {SessionQualifier::hooksNotReceived, "hooksNotReceived", "Hooks not received"},
        {SessionQualifier::finalTextOnly, "finalTextOnly", "Remote \xC2\xB7 final text only"},
        {SessionQualifier::answerOnScreen, "answerOnScreen", "Answer on screen"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toString(c.q), c.raw);
        EXPECT_EQ(title(c.q), c.title);
        EXPECT_EQ(fromString<SessionQualifier>(c.raw), c.q);
        EXPECT_EQ(*encodeJSON(c.q), std::string("\"") + c.raw + "\"");
    }
    EXPECT_EQ(localHost, "local");
}

}  // namespace
}  // namespace vazadar
