#include <gtest/gtest.h>

#include "VazadarSessions/Layout/QuestionPicker.hpp"
#include "tests/VazadarSessions/Layout/LayoutTestSupport.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

using namespace vazadar;
using namespace vazadar::layouttest;

namespace {

QuestionViewState fresh(size_t count, size_t options = 3, bool multi = false) {
    return QuestionViewState("claude-code/local/a", questions(count, options, multi), Date{1000});
}

const FocusPart& part(const std::vector<KeyContent>& keys, size_t k) { return keys[k].as<KeyContent::Focus>()->part; }

}  // namespace

TEST(QuestionViewState, PickDelayIsInclusiveAndRestartsOnMoves) {
    auto q = fresh(2);
    EXPECT_FALSE(q.pick(0, Date{1000.29}));
    EXPECT_TRUE(q.pick(0, Date{1000.3}));
    EXPECT_EQ(q.picks[0], (std::vector<int64_t>{0}));
    ASSERT_TRUE(q.advance(Date{1005}));
    EXPECT_EQ(q.index, 1);
    EXPECT_FALSE(q.pick(1, Date{1005.2}));
    EXPECT_TRUE(q.pick(1, Date{1005.3}));
    ASSERT_TRUE(q.step(-1, Date{1010}));
    EXPECT_FALSE(q.pick(2, Date{1010.1}));
}

TEST(QuestionViewState, MaxAgeAndPhases) {
    auto q = fresh(1);
    // requestedAt 1000, max age 600: 1600 still passes, 1600.01 does not.
    EXPECT_TRUE(q.pick(0, Date{1600}));
    EXPECT_FALSE(q.pick(1, Date{1600.01}));
    EXPECT_EQ(q.picks[0], (std::vector<int64_t>{0}));
    auto sending = q;
    sending.beginSending();
    EXPECT_FALSE(sending.pick(1, Date{1100}));
    EXPECT_FALSE(sending.step(0, Date{1100}));
    auto done = q;
    done.finish(QuestionSendMode::sent);
    EXPECT_FALSE(done.pick(1, Date{1100}));
    EXPECT_FALSE(done.advance(Date{1100}));
    EXPECT_FALSE(done.sending);
    EXPECT_EQ(done.feedback, QuestionSendMode::sent);
}

TEST(QuestionViewState, MultiAndSingleSelect) {
    auto multi = fresh(1, 4, true);
    const Date t{1100};
    EXPECT_TRUE(multi.pick(2, t));
    EXPECT_TRUE(multi.pick(0, t));
    EXPECT_EQ(multi.picks[0], (std::vector<int64_t>{0, 2}));
    EXPECT_TRUE(multi.pick(2, t));
    EXPECT_EQ(multi.picks[0], (std::vector<int64_t>{0}));
    auto single = fresh(1, 4);
    EXPECT_TRUE(single.pick(1, t));
    EXPECT_TRUE(single.pick(3, t));
    EXPECT_TRUE(single.pick(3, t));
    EXPECT_EQ(single.picks[0], (std::vector<int64_t>{3}));
    EXPECT_FALSE(single.pick(4, t));
    EXPECT_FALSE(single.pick(-1, t));
}

TEST(QuestionViewState, AdvanceStepAndCanSend) {
    const Date t{1100};
    auto q = fresh(3);
    for (int i = 0; i < 3; ++i) q.picks[static_cast<size_t>(i)] = {0};
    EXPECT_FALSE(q.canSend());
    EXPECT_TRUE(q.advance(t));
    EXPECT_TRUE(q.advance(t));
    EXPECT_EQ(q.index, 2);
    EXPECT_TRUE(q.canSend());
    EXPECT_FALSE(q.advance(t));

    auto gaps = fresh(3);
    gaps.picks = {{0}, {}, {1}};
    gaps.index = 2;
    EXPECT_TRUE(gaps.advance(t));
    EXPECT_EQ(gaps.index, 1);
    auto current = fresh(3);
    current.picks = {{0}, {1}, {}};
    current.index = 2;
    EXPECT_FALSE(current.advance(t));

    auto stepping = fresh(3);
    EXPECT_FALSE(stepping.step(-1, t));
    EXPECT_TRUE(stepping.step(5, t));
    EXPECT_EQ(stepping.index, 2);
    EXPECT_EQ(stepping.shownAt, t);
    EXPECT_TRUE(stepping.step(INT64_MIN, t));
    EXPECT_EQ(stepping.index, 0);
}

TEST(QuestionViewState, ClampingAndMatching) {
    QuestionViewState high("u", questions(2), 9, std::nullopt, 0, std::nullopt, Date{});
    EXPECT_EQ(high.index, 1);
    EXPECT_EQ(high.picks.size(), 2u);
    QuestionViewState low("u", questions(2), -3, std::nullopt, 0, QuestionSendMode::sent, Date{});
    EXPECT_EQ(low.index, 0);
    EXPECT_FALSE(low.sending);

    auto q = fresh(2);
    auto laterRequest = q.info;
    laterRequest.requestedAt = Date{5000};
    EXPECT_TRUE(q.matches(laterRequest));
    auto otherDigest = q.info;
    otherDigest.digest = "other";
    EXPECT_FALSE(q.matches(otherDigest));
    auto noDigest = q.info;
    noDigest.digest.reset();
    EXPECT_FALSE(q.matches(noDigest));
    auto otherOption = q.info;
    otherOption.questions[1].options[0].description = "changed";
    EXPECT_FALSE(q.matches(otherOption));
}

TEST(QuestionPickerKeys, NothingToDraw) {
    auto s = session("a", 0);
    EXPECT_FALSE(QuestionPicker::keys(s, std::nullopt));
    s.pendingQuestion = PendingQuestionInfo{};
    EXPECT_FALSE(QuestionPicker::keys(s, std::nullopt));
}

TEST(QuestionPickerKeys, AnsweringLayout) {
    auto s = session("a", 0, SessionActivity::waitingQuestion);
    s.pendingQuestion = questions(1, 2);
    auto keys = QuestionPicker::keys(s, std::nullopt);
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 9u);
    const auto* option = part(*keys, 1).as<FocusPart::QuestionOption>();
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->tile, (QuestionOptionTile{2, "opt1", "desc1", false, false, false, false}));
    EXPECT_TRUE(part(*keys, 2).is<FocusPart::Orb>());
    EXPECT_TRUE(part(*keys, 6).is<FocusPart::Orb>());
    for (int64_t t = 0; t < 3; ++t) {
        const auto* text = part(*keys, static_cast<size_t>(3 + t)).as<FocusPart::QuestionText>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->tile, t);
        EXPECT_EQ(text->strip.since, 1000);  // the request's time for a fresh state
        EXPECT_FALSE(text->strip.singleTile);
    }
    EXPECT_EQ(part(*keys, 7), FocusPart::questionOther(false, false));
    EXPECT_EQ(part(*keys, 8).as<FocusPart::QuestionSend>()->state, QuestionSendState(QuestionSendMode::send, 0, false, "pick first"));

    // Six options (not answerable): a feedback view still draws the answering layout, four options only.
    QuestionViewState six(s.uid(), questions(1, 6), 0, std::nullopt, 0, QuestionSendMode::closed, Date{1});
    keys = QuestionPicker::keys(s, six);
    ASSERT_TRUE(keys);
    ASSERT_TRUE(part(*keys, 6).is<FocusPart::QuestionOption>());
    EXPECT_EQ(part(*keys, 6).as<FocusPart::QuestionOption>()->tile.number, 4);
    EXPECT_TRUE(part(*keys, 7).as<FocusPart::QuestionOther>()->readOnly);
}

TEST(QuestionPickerKeys, FeedbackViewOutlivesTheQuestion) {
    auto s = session("a", 0);
    QuestionViewState view(s.uid(), questions(1, 3), 0, std::vector<std::vector<int64_t>>{{1}}, 0, QuestionSendMode::sent,
                           Date{1200});
    auto keys = QuestionPicker::keys(s, view);
    ASSERT_TRUE(keys);
    EXPECT_TRUE(part(*keys, 0).as<FocusPart::QuestionOption>()->tile.dimmed);
    EXPECT_FALSE(part(*keys, 1).as<FocusPart::QuestionOption>()->tile.dimmed);
    EXPECT_TRUE(part(*keys, 1).as<FocusPart::QuestionOption>()->tile.picked);
    EXPECT_EQ(part(*keys, 7), FocusPart::questionOther(false, true));
    EXPECT_EQ(part(*keys, 8).as<FocusPart::QuestionSend>()->state, QuestionSendState(QuestionSendMode::sent, 0, true, ""));

    // Another session's view is ignored.
    auto other = session("b", 1);
    other.pendingQuestion = questions(1, 3);
    auto otherKeys = QuestionPicker::keys(other, view);
    ASSERT_TRUE(otherKeys);
    EXPECT_EQ(part(*otherKeys, 3).as<FocusPart::QuestionText>()->strip.since, 1000);
    EXPECT_FALSE(part(*otherKeys, 1).as<FocusPart::QuestionOption>()->tile.picked);
}

TEST(QuestionPickerKeys, AnswerOnMacMatrix) {
    struct Case {
        AgentKind agent;
        std::string host;
        std::optional<std::string> requestID;
        bool readOnly;
    };
    const std::vector<Case> cases{
        {AgentKind::claudeCode, "local", "req", false},
        {AgentKind::claudeCode, "mac2", "req", false},
        {AgentKind::codex, "local", "codex-desktop:1", false},
        {AgentKind::codex, "mac2", "codex-desktop:1", true},
        {AgentKind::codex, "local", "codex-app:1", true},
        {AgentKind::zcode, "local", "req", true},
    };
    for (const auto& c : cases) {
        auto s = session("a", 0, SessionActivity::waitingQuestion, c.host, c.agent);
        s.pendingQuestion = questions(1, 2);
        s.pendingQuestion->requestID = c.requestID;
        auto keys = QuestionPicker::keys(s, std::nullopt);
        ASSERT_TRUE(keys);
        EXPECT_EQ(part(*keys, 0).as<FocusPart::QuestionOption>()->tile.readOnly, c.readOnly) << c.agent.rawValue << c.host;
        EXPECT_EQ(part(*keys, 4).as<FocusPart::QuestionText>()->strip.readOnly, c.readOnly);
        EXPECT_EQ(part(*keys, 7), FocusPart::questionOther(c.readOnly, c.readOnly));
        EXPECT_EQ(part(*keys, 8).as<FocusPart::QuestionSend>()->state.mode == QuestionSendMode::answerOnMac, c.readOnly);
    }
}

TEST(QuestionPickerKeys, ReadOnlyLayout) {
    auto s = session("a", 0, SessionActivity::waitingQuestion);
    s.pendingQuestion = questions(1, 3);
    s.pendingQuestion->digest.reset();
    auto keys = QuestionPicker::keys(s, std::nullopt);
    ASSERT_TRUE(keys);
    auto strip = [&](size_t k) { return part(*keys, k).as<FocusPart::QuestionText>()->strip; };
    EXPECT_EQ(strip(0).header, "Question 1");
    EXPECT_EQ(strip(0).text, "H0");
    EXPECT_TRUE(strip(0).singleTile);
    EXPECT_EQ(strip(4).header, "1 question");
    EXPECT_EQ(strip(5).header, "Answer in app");
    EXPECT_EQ(strip(5).text, "Reply in Claude Code.");
    EXPECT_EQ(part(*keys, 7), FocusPart::questionOther(true, true));
    EXPECT_EQ(part(*keys, 8).as<FocusPart::QuestionSend>()->state, QuestionSendState(QuestionSendMode::answerOnMac, 0, true, ""));
    for (size_t k : {1, 2, 3, 6}) EXPECT_TRUE(part(*keys, k).is<FocusPart::Orb>()) << k;

    s.pendingQuestion->questions[0].header.clear();
    s.agent = AgentKind("com.example.agent");
    keys = QuestionPicker::keys(s, std::nullopt);
    EXPECT_EQ(strip(0).text, "Question text 0");
    EXPECT_EQ(strip(5).text, "Reply in the agent.");

    s.pendingQuestion = questions(6, 1);  // one option each: not answerable
    keys = QuestionPicker::keys(s, std::nullopt);
    EXPECT_EQ(strip(3).header, "Question 4");
    EXPECT_EQ(strip(4).header, "6 questions");
    EXPECT_EQ(strip(5).header, "Answer in app");
    EXPECT_TRUE(part(*keys, 6).is<FocusPart::Orb>());
    s.pendingQuestion = questions(7, 1);
    keys = QuestionPicker::keys(s, std::nullopt);
    EXPECT_EQ(strip(6).header, "Question 7");
}

TEST(QuestionPickerSendState, RuleOrder) {
    auto q = fresh(3);
    q.index = 1;
    q.picks = {{0}, {1}, {}};
    EXPECT_EQ(QuestionPicker::sendState(q, false), QuestionSendState(QuestionSendMode::next, 0, true, "question 3"));
    q.picks[1].clear();
    EXPECT_EQ(QuestionPicker::sendState(q, false), QuestionSendState(QuestionSendMode::next, 0, false, "pick first"));
    q.index = 2;
    q.picks = {{}, {1}, {2}};
    EXPECT_EQ(QuestionPicker::sendState(q, false), QuestionSendState(QuestionSendMode::send, 0, false, "answer 1 first"));
    q.picks = {{0}, {1}, {2}};
    q.sendHold = 1.7;
    EXPECT_EQ(QuestionPicker::sendState(q, false), QuestionSendState(QuestionSendMode::send, 1, true, "3 answers"));
    q.sendHold = -0.2;
    EXPECT_EQ(QuestionPicker::sendState(q, false).holdProgress, 0);
    q.sendHold = std::nan("");
    EXPECT_EQ(QuestionPicker::sendState(q, false).holdProgress, 0);
    EXPECT_EQ(QuestionPicker::sendState(q, true).mode, QuestionSendMode::answerOnMac);
    q.beginSending();
    EXPECT_EQ(QuestionPicker::sendState(q, false), QuestionSendState(QuestionSendMode::send, 0, false, "Sending"));
    q.finish(QuestionSendMode::notSent);
    EXPECT_EQ(QuestionPicker::sendState(q, true), QuestionSendState(QuestionSendMode::notSent, 0, true, ""));
    auto one = fresh(1);
    one.picks = {{0}};
    EXPECT_EQ(QuestionPicker::sendState(one, false).bottomLine, "1 answer");
}

TEST(QuestionPicker, WrapsItsState) {
    QuestionPicker picker{fresh(2)};
    EXPECT_TRUE(picker.pick(1, Date{1100}));
    EXPECT_EQ(picker.picks()[0], (std::vector<int64_t>{1}));
    picker.setSendHold(0.5);
    EXPECT_EQ(picker.sendHold(), 0.5);
    QuestionPicker copy = picker;
    EXPECT_EQ(copy, picker);
    EXPECT_EQ(std::hash<QuestionPicker>{}(copy), std::hash<QuestionPicker>{}(picker));
}
