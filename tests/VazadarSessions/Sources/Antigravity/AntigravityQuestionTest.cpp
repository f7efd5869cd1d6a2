#include <gtest/gtest.h>

#include "tests/VazadarSessions/Sources/Antigravity/AntigravitySummaries.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityQuestion.hpp"

namespace vazadar {
namespace {

using namespace antigravity_test;
using Reader = AntigravityWireReader;

std::optional<AntigravityQuestion> parse(const std::string& bytes, const std::string& conversation = conversationA,
                                         std::optional<uint64_t> size = std::nullopt) {
    Reader::ReadByte readByte = [&](uint32_t offset) -> std::optional<uint8_t> {
        if (offset >= bytes.size()) return std::nullopt;
        return static_cast<uint8_t>(bytes[offset]);
    };
    Reader::ReadBytes readBytes = [&](Reader::Range range) -> std::optional<std::string> {
        if (range.upper > bytes.size()) return std::nullopt;
        return bytes.substr(range.lower, range.count());
    };
    return AntigravityQuestion::parse(conversation, size.value_or(bytes.size()), readByte, readBytes);
}

TEST(AntigravityQuestion, ReadsAnAskQuestionStep) {
    SummaryShape shape;
    shape.questions = {{"Which way?", {{"opt-a", "Left"}, {"opt-b", "Right"}}},
                       {"Pick any", {{"x", "One"}, {"y", "Two"}, {"z", "Three"}}, 1}};
    for (uint64_t kind : {132, 138}) {
        shape.kind = kind;
        auto q = parse(questionSummary(shape));
        ASSERT_TRUE(q) << kind;
        EXPECT_EQ(q->trajectoryID, trajectory);
        EXPECT_EQ(q->executionID, execution);
        EXPECT_EQ(q->stepIndex, 7);
        ASSERT_EQ(q->questions.size(), 2u);
        EXPECT_EQ(q->questions[0].text, "Which way?");
        EXPECT_FALSE(q->questions[0].multiSelect);
        EXPECT_TRUE(q->questions[1].multiSelect);
        EXPECT_EQ(q->questions[1].options[2].label, "Three");
        EXPECT_EQ(q->optionIDs[1], (std::vector<std::string>{"x", "y", "z"}));
        EXPECT_EQ(q->digest.size(), 64u);
        EXPECT_EQ(q->requestID(), "antigravity:" + conversationA + ":" + trajectory + ":7:" + execution);
    }
}

TEST(AntigravityQuestion, DigestFollowsTheContent) {
    SummaryShape shape;
    auto first = parse(questionSummary(shape));
    auto again = parse(questionSummary(shape));
    shape.questions[0].options[1].label = "Straight";
    auto changed = parse(questionSummary(shape));
    ASSERT_TRUE(first && again && changed);
    EXPECT_EQ(*first, *again);
    EXPECT_NE(first->digest, changed->digest);
}

TEST(AntigravityQuestion, RefusesRecordsThatBreakARule) {
    auto withQuestions = [](std::vector<QuestionSpecText> questions) {
        SummaryShape shape;
        shape.questions = std::move(questions);
        return questionSummary(shape);
    };
    OptionSpec a{"a", "A"}, b{"b", "B"};
    std::string valid = questionSummary();
    std::string twoEights = valid + Proto().bytes(8, "x").data();
    std::string otherCase = questionSummary(SummaryShape{.conversation = "11111111-2222-4333-8444-55555555555A"});
    std::string longText = withQuestions({{std::string(401, 'q'), {a, b}}});
    std::string longLabel = withQuestions({{"Q", {{"a", std::string(81, 'l')}, b}}});
    std::string longID = withQuestions({{"Q", {{std::string(129, 'i'), "A"}, b}}});
    std::string sameIDs = withQuestions({{"Q", {a, {"a", "Again"}}}});
    std::string oneOption = withQuestions({{"Q", {a}}});
    std::string fiveOptions = withQuestions({{"Q", {a, b, {"c", "C"}, {"d", "D"}, {"e", "E"}}}});
    std::string fiveQuestions = withQuestions(std::vector<QuestionSpecText>(5, {"Q", {a, b}}));
    std::string multiTwo = withQuestions({{"Q", {a, b}, 2}});
    std::string blank = withQuestions({{"   ", {a, b}}});
    std::string stepKind = [] {
        SummaryShape shape;
        shape.kind = 133;
        return questionSummary(shape);
    }();
    struct Case {
        const char* name;
        std::string bytes;
        std::string conversation = conversationA;
        bool accepted = false;
    } cases[] = {
        {"valid", valid, conversationA, true},
        {"two fields 8", twoEights},
        {"conversation differs in case", otherCase},
        {"conversation not a UUID", valid, "not-a-uuid"},
        {"question text of 401 bytes", longText},
        {"label of 81 bytes", longLabel},
        {"option id of 129 bytes", longID},
        {"repeated option id", sameIDs},
        {"one option", oneOption},
        {"five options", fiveOptions},
        {"five questions", fiveQuestions},
        {"multi-select 2", multiTwo},
        {"blank text", blank},
        {"step kind 133", stepKind},
        {"empty record", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.bytes, c.conversation).has_value(), c.accepted) << c.name;
    EXPECT_FALSE(parse(valid, conversationA, 1024 * 1024 + 1)) << "over the size limit";
}

TEST(AntigravityQuestion, AcceptsLimitsExactlyAndOneIdAcrossQuestions) {
    SummaryShape shape;
    shape.questions = {{std::string(400, 'q'), {{std::string(128, 'i'), std::string(80, 'l')}, {"b", "B"}}},
                       {"Second", {{"b", "B"}, {"c", "C"}}}};
    EXPECT_TRUE(parse(questionSummary(shape)));
}

TEST(AntigravityQuestion, AnswerBodies) {
    SummaryShape shape;
    shape.questions = {{"Which way?", {{"opt-a", "Left"}, {"opt-b", "Right"}}},
                       {"Pick any", {{"x", "One"}, {"y", "Two"}, {"z", "Three"}}, 1}};
    auto q = parse(questionSummary(shape));
    ASSERT_TRUE(q);
    struct Case {
        std::vector<std::vector<int>> selections;
        bool accepted;
    } cases[] = {
        {{{1}, {2, 0}}, true}, {{{0, 1}, {0}}, false}, {{{}, {0}}, false}, {{{2}, {0}}, false},
        {{{0}, {1, 1}}, false}, {{{0}}, false},        {{{-1}, {0}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(q->answerBody(c.selections).has_value(), c.accepted);

    auto body = q->answerBody({{1}, {2, 0}});
    ASSERT_TRUE(body);
    auto decoded = JSONValue::decode(*body);
    ASSERT_TRUE(decoded);
    const auto* interaction = decoded->member("interaction");
    ASSERT_TRUE(interaction);
    EXPECT_EQ(interaction->member("stepIndex")->intValue(), std::optional<int64_t>(7));
    const auto* responses = interaction->member("askQuestion")->member("responses")->arrayValue();
    ASSERT_EQ(responses->size(), 2u);
    const auto* second = (*responses)[1].member("selectedOptionIds")->arrayValue();
    EXPECT_EQ((*second)[0].stringValue(), std::optional<std::string_view>("z"));
    EXPECT_EQ((*second)[1].stringValue(), std::optional<std::string_view>("x"));
    EXPECT_NE(body->find(R"("stepIndex":7,)"), std::string::npos) << *body;
    EXPECT_TRUE(body->starts_with(R"({"cascadeId":")" + conversationA)) << *body;
    EXPECT_NE(body->find(R"("writeInResponse":"")"), std::string::npos);
    EXPECT_NE(body->find(R"("cancelled":false)"), std::string::npos);
}

}  // namespace
}  // namespace vazadar
