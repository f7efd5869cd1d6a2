#include <gtest/gtest.h>

#include <cmath>

#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

QuestionSpec question(size_t options) {
    QuestionSpec q{"Which?", "Pick", false, {}};
    for (size_t i = 0; i < options; ++i) q.options.push_back({"o" + std::to_string(i), ""});
    return q;
}

PendingQuestionInfo held(std::vector<QuestionSpec> questions) {
    PendingQuestionInfo p;
    p.requestID = "r";
    p.digest = "d";
    p.questions = std::move(questions);
    p.requestedAt = Date{10};
    p.maxAgeSeconds = 60;
    return p;
}

TEST(PendingQuestionInfoTest, AnswerabilityTable) {
    struct Case {
        const char* name;
        PendingQuestionInfo info;
        bool answerable;
    };
    auto noDigest = held({question(2)});
    noDigest.digest.reset();
    auto noRequest = held({question(2)});
    noRequest.requestID.reset();
    auto emptyDigest = held({question(2)});
    emptyDigest.digest = "";
    auto emptyOptions = held({QuestionSpec{"", "", true, {{"", ""}, {"", ""}}}});
    const Case cases[] = {
        {"one question two options", held({question(2)}), true},
        {"digest absent", noDigest, false},
        {"request absent", noRequest, false},
        {"empty digest", emptyDigest, true},
        {"no questions", held({}), false},
        {"four questions", held({question(2), question(3), question(4), question(2)}), true},
        {"five questions", held({question(2), question(2), question(2), question(2), question(2)}), false},
        {"one option", held({question(1)}), false},
        {"five options", held({question(5)}), false},
        {"one bad among good", held({question(2), question(5), question(3)}), false},
        {"empty texts", emptyOptions, true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.info.isAnswerable(), c.answerable) << c.name;
    EXPECT_EQ(PendingQuestionInfo::maxQuestions, 4);
    EXPECT_EQ(PendingQuestionInfo::maxOptions, 4);
}

TEST(PendingQuestionInfoTest, AnswerWindowIsInclusive) {
    auto p = held({question(2)});
    EXPECT_TRUE(p.isWithinAnswerWindow(Date{70}));
    EXPECT_FALSE(p.isWithinAnswerWindow(Date{std::nextafter(70.0, 100.0)}));
    p.maxAgeSeconds = NAN;
    EXPECT_FALSE(p.isWithinAnswerWindow(Date{10}));
}

TEST(PendingQuestionInfoTest, JSONForms) {
    auto p = held({question(2)});
    p.shortenedBySource = false;
    auto text = *encodeJSON(p);
    EXPECT_EQ(text,
              R"({"digest":"d","maxAgeSeconds":60,"questions":[{"header":"Pick","multiSelect":false,"options":[{"description":"","label":"o0"},{"description":"","label":"o1"}],"text":"Which?"}],"requestID":"r","requestedAt":10,"shortenedBySource":false})");
    auto back = decodeJSON<PendingQuestionInfo>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);

    auto observed = decodeJSON<PendingQuestionInfo>(R"({"questions":[],"requestedAt":1,"maxAgeSeconds":2,"requestID":null})");
    ASSERT_TRUE(observed);
    EXPECT_FALSE(observed->requestID);
    EXPECT_FALSE(observed->digest);
    EXPECT_FALSE(observed->isAnswerable());
    EXPECT_EQ(*encodeJSON(*observed), R"({"maxAgeSeconds":2,"questions":[],"requestedAt":1})");
}

TEST(PendingQuestionInfoTest, DecodingFailures) {
    auto noHeader = decodeJSON<PendingQuestionInfo>(
        R"({"questions":[{"text":"q","multiSelect":false,"options":[]}],"requestedAt":1,"maxAgeSeconds":2})");
    ASSERT_FALSE(noHeader);
    EXPECT_EQ(noHeader.error().kind, DecodeError::Kind::keyNotFound);
    EXPECT_EQ(codingPathString(noHeader.error().codingPath), "questions[0]");

    auto noDescription = decodeJSON<QuestionSpec>(R"({"text":"q","header":"","multiSelect":false,"options":[{"label":"a"}]})");
    ASSERT_FALSE(noDescription);
    EXPECT_EQ(noDescription.error().kind, DecodeError::Kind::keyNotFound);

    auto stringFlag = decodeJSON<QuestionSpec>(R"({"text":"q","header":"","multiSelect":"yes","options":[]})");
    ASSERT_FALSE(stringFlag);
    EXPECT_EQ(stringFlag.error().kind, DecodeError::Kind::typeMismatch);
    EXPECT_FALSE(decodeJSON<QuestionSpec>(R"({"text":"q","header":"","multiSelect":true,"options":{}})"));
}

TEST(PendingQuestionInfoTest, EqualityFollowsOptionOrder) {
    QuestionSpec a{"q", "h", false, {{"x", "1"}, {"y", "2"}}};
    QuestionSpec b{"q", "h", false, {{"y", "2"}, {"x", "1"}}};
    EXPECT_NE(a, b);
    QuestionSpec c = a;
    c.options[1].description = "3";
    EXPECT_NE(a, c);
    EXPECT_EQ(hashValue(a), hashValue(QuestionSpec(a)));
    auto p = held({a});
    auto q = p;
    q.shortenedBySource = true;
    EXPECT_NE(p, q);
}

}  // namespace
}  // namespace vazadar
