// Desktop questions: which decode, which can be answered, the answer payload and the sender's
// bookkeeping of attempts.
#include <gtest/gtest.h>

#include "VazadarSessions/Sources/Codex/CodexDesktopQuestionAnswerSender.hpp"

namespace vazadar {
namespace {

using Sender = CodexDesktopQuestionAnswerSender;
using Outcome = CodexDesktopAnswerOutcome;

JSONValue parse(std::string_view text) { return *JSONValue::decode(text); }

TEST(CodexDesktopQuestionAnswer, DecodesQuestionsAndTellsWhichCanBeAnswered) {
    enum class Expect { absent, shownOnly, answerable };
    struct Case {
        const char* name;
        const char* questions;
        Expect expect;
    };
    const std::vector<Case> cases = {
        {"two options", R"([{"id":"q","question":"Go?","options":[{"label":"Yes"},{"label":"No"}]}])", Expect::answerable},
        {"no questions", "[]", Expect::absent},
        {"five questions", R"([{"question":"a"},{"question":"b"},{"question":"c"},{"question":"d"},{"question":"e"}])",
         Expect::absent},
        {"not objects", R"(["a"])", Expect::absent},
        {"header of 41 bytes", R"([{"question":"a","header":"12345678901234567890123456789012345678901"}])", Expect::absent},
        {"blank question", R"([{"question":"   "}])", Expect::absent},
        {"no options", R"([{"id":"q","question":"Go?"}])", Expect::shownOnly},
        {"one option", R"([{"id":"q","question":"Go?","options":[{"label":"Yes"}]}])", Expect::shownOnly},
        {"five options", R"([{"id":"q","question":"Go?","options":[{"label":"a"},{"label":"b"},{"label":"c"},{"label":"d"},{"label":"e"}]}])",
         Expect::absent},
        {"label of 81 bytes", R"([{"id":"q","question":"Go?","options":[{"label":"123456789012345678901234567890123456789012345678901234567890123456789012345678901"},{"label":"b"}]}])",
         Expect::absent},
        {"null label", R"([{"id":"q","question":"Go?","options":[{"label":null},{"label":"b"}]}])", Expect::absent},
        {"numeric description", R"([{"id":"q","question":"Go?","options":[{"label":"a","description":3},{"label":"b"}]}])",
         Expect::absent},
        {"labels equal once trimmed", R"([{"id":"q","question":"Go?","options":[{"label":"Yes"},{"label":" Yes "}]}])",
         Expect::shownOnly},
        {"no id", R"([{"question":"Go?","options":[{"label":"a"},{"label":"b"}]}])", Expect::shownOnly},
        {"same id twice", R"([{"id":"q","question":"A?","options":[{"label":"a"},{"label":"b"}]},{"id":"q","question":"B?","options":[{"label":"a"},{"label":"b"}]}])",
         Expect::shownOnly},
        {"secret", R"([{"id":"q","question":"Go?","isSecret":true,"options":[{"label":"a"},{"label":"b"}]}])", Expect::shownOnly},
        {"secret as text", R"([{"id":"q","question":"Go?","isSecret":"no","options":[{"label":"a"},{"label":"b"}]}])",
         Expect::shownOnly},
        {"multiple choice", R"([{"id":"q","question":"Go?","multiSelect":true,"options":[{"label":"a"},{"label":"b"}]}])",
         Expect::shownOnly},
        {"isOther true", R"([{"id":"q","question":"Go?","isOther":true,"options":[{"label":"a"},{"label":"b"}]}])",
         Expect::answerable},
        {"isOther null", R"([{"id":"q","question":"Go?","isOther":null,"options":[{"label":"a"},{"label":"b"}]}])",
         Expect::shownOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JSONValue raw = parse(c.questions);
        auto decoded = CodexDesktopQuestionAnswer::decodeQuestions(&raw);
        Expect got = !decoded ? Expect::absent : decoded->answer ? Expect::answerable : Expect::shownOnly;
        EXPECT_EQ(got, c.expect);
        if (decoded) {
            for (const auto& spec : decoded->specs) EXPECT_FALSE(spec.multiSelect);
        }
    }
}

TEST(CodexDesktopQuestionAnswer, TheDigestCoversEveryKeyOfTheRawQuestions) {
    JSONValue a = parse(R"([{"id":"q","question":"Go?","options":[{"label":"a"},{"label":"b"}]}])");
    JSONValue b = parse(R"([{"options":[{"label":"a"},{"label":"b"}],"question":"Go?","id":"q"}])");
    JSONValue c = parse(R"([{"id":"q","question":"Go?","extra":1,"options":[{"label":"a"},{"label":"b"}]}])");
    auto digest = [](const JSONValue& v) { return CodexDesktopQuestionAnswer::decodeQuestions(&v)->answer->digest; };
    EXPECT_EQ(digest(a), digest(b));
    EXPECT_NE(digest(a), digest(c));
    EXPECT_EQ(digest(a).size(), 64u);
}

TEST(CodexDesktopQuestionAnswer, PayloadsNeedExactlyOneValidPickPerQuestion) {
    std::vector<CodexDesktopQuestionAnswer::Question> questions{{"q1", {"First", "Second"}}, {"q2", {"Yes", "No"}}};
    EXPECT_EQ(*Sender::answersPayload({{1}, {0}}, questions),
              parse(R"({"answers":{"q1":{"answers":["Second"]},"q2":{"answers":["Yes"]}}})"));
    for (const auto& bad : std::vector<std::vector<std::vector<int>>>{{{0, 1}, {0}}, {{}, {0}}, {{-1}, {0}}, {{2}, {0}}, {{0}}, {{0}, {0}, {0}}}) {
        EXPECT_FALSE(Sender::answersPayload(bad, questions));
    }
}

TEST(CodexDesktopQuestionAnswer, NativeKeysKeepTextAndNumbersApart) {
    struct Case {
        const char* json;
        std::optional<std::string> key;
    };
    const std::vector<Case> cases = {{"7", "n:7"}, {"\"7\"", "s:7"}, {"-3", "n:-3"}, {"42.0", "n:42"}, {"1.5", {}},
                                     {"true", {}}, {"9007199254740992", {}}, {"\"\"", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        JSONValue value = parse(c.json);
        EXPECT_EQ(Sender::nativeKey(&value), c.key);
    }
}

class QuestionSender : public ::testing::Test {
public:
    Sender sender;
    std::vector<Outcome> outcomes;

    Sender::Pending pending(const std::string& id = "r1") {
        JSONValue raw = parse(R"([{"id":"q","question":"Go?","options":[{"label":"a"},{"label":"b"}]}])");
        auto answer = CodexDesktopQuestionAnswer::decodeQuestions(&raw)->answer;
        JSONValue record = parse(R"({"id":")" + id +
                                 R"(","method":"item/tool/requestUserInput","params":{"threadId":"T","turnId":"u","itemId":"i","isBlocking":true}})");
        return *Sender::Pending::make(record, "identity-" + id, answer);
    }
    void answer(const Sender::Pending& p, double deadline = 10) {
        sender.noteAttempted(p.fingerprint);
        sender.record("req", Sender::Attempt{"T", "owner", 1, p.fingerprint, p.question.digest, p.nativeKey, deadline, false,
                                             false, [this](Outcome o) { outcomes.push_back(o); }});
    }
    void SetUp() override {
        sender.connected("me");
        sender.updateAuthority("T", "owner", "local", 1, {pending()}, 0, std::nullopt);
    }
};

TEST_F(QuestionSender, AcknowledgedThenRemovedIsDeliveredInEitherOrder) {
    for (bool ackFirst : {true, false}) {
        SCOPED_TRACE(ackFirst);
        outcomes.clear();
        sender.connected("me");
        sender.updateAuthority("T", "owner", "local", 1, {pending(ackFirst ? "a" : "b")}, 0, std::nullopt);
        answer(pending(ackFirst ? "a" : "b"));
        if (ackFirst) sender.handleResponse("req", true, 1);
        sender.updateAuthority("T", "owner", "local", 2, {}, 1, std::nullopt);
        if (!ackFirst) sender.handleResponse("req", true, 1);
        EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::delivered});
    }
}

TEST_F(QuestionSender, AttemptsEndOnceWithTheRightOutcome) {
    struct Case {
        const char* name;
        std::function<void(QuestionSender&)> act;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"failure response", [](QuestionSender& t) { t.sender.handleResponse("req", false, 1); }, Outcome::failed},
        {"acknowledged, deadline passed", [](QuestionSender& t) {
             t.sender.handleResponse("req", true, 1);
             t.sender.expire(11);
         }, Outcome::sent},
        {"no response by the deadline", [](QuestionSender& t) { t.sender.expire(11); }, Outcome::failed},
        {"another owner", [](QuestionSender& t) { t.sender.updateAuthority("T", "other", "local", 2, {}, 1, std::nullopt); },
         Outcome::failed},
        {"still listed under its id", [](QuestionSender& t) {
             t.sender.updateAuthority("T", "owner", "local", 2, {}, 1, std::vector<JSONValue>{JSONValue("r1")});
         }, Outcome::failed},
        {"reset", [](QuestionSender& t) { t.sender.reset(); }, Outcome::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        sender = Sender();
        SetUp();
        answer(pending());
        c.act(*this);
        sender.expire(100);
        EXPECT_EQ(outcomes, std::vector<Outcome>{c.outcome});
    }
}

TEST_F(QuestionSender, OneAnswerPerRequestForTheSendersLife) {
    auto p = pending();
    EXPECT_TRUE(sender.canSubmit("T", p.identity, p.question.digest));
    answer(p);
    sender.reset();
    sender.connected("me");
    sender.updateAuthority("T", "owner", "local", 1, {p}, 0, std::nullopt);
    EXPECT_FALSE(sender.canSubmit("T", p.identity, p.question.digest));
    EXPECT_FALSE(sender.handleResponse("unknown", true, 0));
}

TEST_F(QuestionSender, SnapshotsOwnedByThisClientOrWithTooManyIdsDropTheAuthority) {
    auto p = pending();
    sender.updateAuthority("T", "me", "local", 2, {p}, 0, std::nullopt);
    EXPECT_FALSE(sender.canSubmit("T", p.identity, p.question.digest));
    sender.updateAuthority("T", "owner", "local", 3, {p}, 0, std::nullopt);
    EXPECT_TRUE(sender.canSubmit("T", p.identity, p.question.digest));
    std::vector<JSONValue> ids;
    for (int i = 0; i < 33; ++i) ids.push_back(JSONValue(i));
    sender.updateAuthority("T", "owner", "local", 4, {p}, 0, ids);
    EXPECT_FALSE(sender.canSubmit("T", p.identity, p.question.digest));
}

}  // namespace
}  // namespace vazadar
