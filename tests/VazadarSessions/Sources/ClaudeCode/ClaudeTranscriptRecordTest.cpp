#include <gtest/gtest.h>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscript.hpp"

namespace vazadar {
namespace {

using ClaudeTranscript::AssistantRecord;
using ClaudeTranscript::ToolUse;

TEST(ClaudeTranscriptRecordTest, ToolOnlyRecord) {
    auto record = AssistantRecord::fromLine(
        R"({"type":"assistant","uuid":"u1","message":{"content":[{"type":"tool_use","id":"t1","name":"Bash"},{"type":"tool_use","id":"t2"},{"type":"tool_use","name":"Read"}]}})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, "tx:u1");
    EXPECT_FALSE(record->text);
    EXPECT_FALSE(record->visibleText);
    EXPECT_EQ(record->toolUses, (std::vector<ToolUse>{{"t1", "Bash"}, {"t2", "Tool"}}));
    EXPECT_FALSE(record->stopReason);
}

TEST(ClaudeTranscriptRecordTest, TextBlocksJoinAndOnlyEndsAreTrimmed) {
    auto record = AssistantRecord::fromLine(
        R"({"type":"assistant","uuid":"u","message":{"stop_reason":"end_turn","content":[{"type":"text","text":"  first"},{"type":"text","text":"   second  \n"},{"type":"text"}]}})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text, "first\n   second");
    EXPECT_EQ(record->visibleText, record->text);
    EXPECT_EQ(record->stopReason, "end_turn");
}

TEST(ClaudeTranscriptRecordTest, ThinkingIsTheVisibleTextWhenTextIsBlank) {
    auto record = AssistantRecord::fromLine(
        R"({"type":"assistant","uuid":"u","message":{"content":[{"type":"text","text":"  \n "},{"type":"thinking","thinking":" plan \n"},{"type":"thinking","thinking":"   "},{"type":"thinking","thinking":"act"}]}})");
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->text);
    EXPECT_EQ(record->visibleText, "plan\nact");
}

TEST(ClaudeTranscriptRecordTest, RecordKeyFallsBackFromUUIDToMessageIDToTextHash) {
    auto withMessageID = AssistantRecord::fromLine(R"({"type":"assistant","uuid":"","message":{"id":"m7","content":[]}})");
    ASSERT_TRUE(withMessageID);
    EXPECT_EQ(withMessageID->id, "tx:m7");

    auto a = AssistantRecord::fromLine(R"({"type":"assistant","message":{"content":[{"type":"text","text":"same"}]}})");
    auto b = AssistantRecord::fromLine(R"({"type":"assistant","message":{"id":"","content":[{"type":"text","text":" same "}]}})");
    auto c = AssistantRecord::fromLine(R"({"type":"assistant","message":{"content":[{"type":"text","text":"other"}]}})");
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a->id.starts_with("tx:"));
    EXPECT_GT(a->id.size(), 3u);
    EXPECT_EQ(a->id, b->id);
    EXPECT_NE(a->id, c->id);
}

TEST(ClaudeTranscriptRecordTest, PreTestAndNonRecords) {
    int candidates = 0;
    auto count = [&candidates] { ++candidates; };
    // Content as a string is not an assistant record.
    EXPECT_FALSE(AssistantRecord::fromLine(R"({"type":"assistant","message":{"content":"hi"}})", count));
    EXPECT_EQ(candidates, 1);
    // The quoted word inside another key's value: decoded, counted, no record.
    EXPECT_FALSE(AssistantRecord::fromLine(R"({"type":"user","role":"assistant","message":{"content":[]}})", count));
    EXPECT_EQ(candidates, 2);
    // The word only inside a string value is escaped and does not pass the pre-test.
    EXPECT_FALSE(AssistantRecord::fromLine(R"({"type":"user","text":"say \"assistant\""})", count));
    EXPECT_EQ(candidates, 2);
    EXPECT_FALSE(AssistantRecord::fromLine(R"({"type":"assistant", broken)", count));
    EXPECT_EQ(candidates, 3);
    EXPECT_FALSE(AssistantRecord::fromLine(R"({"type":"assistant"})", count));
}

TEST(ClaudeTranscriptRecordTest, TitleRecords) {
    using ClaudeTranscript::aiTitleRecord;
    using ClaudeTranscript::customTitleRecord;
    auto blank = customTitleRecord(R"({"type":"custom-title","customTitle":"   "})");
    EXPECT_TRUE(blank.passedPreTest && blank.isRecord);
    EXPECT_EQ(blank.title, "");
    auto number = customTitleRecord(R"({"type":"custom-title","customTitle":42})");
    EXPECT_TRUE(number.isRecord);
    EXPECT_FALSE(number.title);
    auto trimmed = aiTitleRecord(R"({"type":"ai-title","aiTitle":"  Fix the build \n"})");
    EXPECT_EQ(trimmed.title, "Fix the build");
    auto wrongType = aiTitleRecord(R"({"type":"summary","kind":"ai-title"})");
    EXPECT_TRUE(wrongType.passedPreTest);
    EXPECT_FALSE(wrongType.isRecord);
    EXPECT_FALSE(customTitleRecord(R"({"type":"ai-title","aiTitle":"x"})").passedPreTest);
}

}  // namespace
}  // namespace vazadar
