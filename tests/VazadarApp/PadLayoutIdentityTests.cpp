#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/FrameLoop/PadLayoutIdentity.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar::testing {
namespace {

std::string joinedEmpty() {
    std::string keys;
    for (int i = 0; i < 9; ++i) keys += i ? "|empty" : "empty";
    return keys;
}

PadLayout focusLayout(const SessionSnapshot& s, const FocusPart& part, int64_t at = 6) {
    std::vector<KeyContent> keys(9, KeyContent::empty());
    keys[static_cast<size_t>(at)] = KeyContent::focus(s, part);
    return PadLayout(keys, PadMode::focus(s.uid()));
}

TopicPresentation presentation(std::string activeID, bool pickerOpen = false) {
    TopicPresentation p;
    p.active.definition.id = std::move(activeID);
    p.navigationRevision = 7;
    p.pickerEpoch = 3;
    p.pickerOpen = pickerOpen;
    return p;
}

TEST(PadLayoutIdentityTest, EscapesTheFiveCharactersPercentFirst) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain uid", "plain uid"},
        {"a|b", "a%7Cb"},
        {"a:b", "a%3Ab"},
        {"say \"hi\"", "say %22hi%22"},
        {"f(x)", "f(x%29"},
        {"100%", "100%25"},
        {"%3A", "%253A"},  // already an escape: stays distinct from ":"
        {"%7C|:", "%257C%7C%3A"},
        {"topic", "topic"},  // the guard is not part of plain escaping
        {"ünï/\\", "ünï/\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(escapeIdentityPart(c.in), c.out) << c.in;
}

TEST(PadLayoutIdentityTest, ModeIdentities) {
    EXPECT_EQ(padModeIdentity(PadMode::grid()), "grid");
    EXPECT_EQ(padModeIdentity(PadMode::focus("claude-code/local/a:b")), "focus(uid: \"claude-code/local/a%3Ab\")");
    EXPECT_EQ(padModeIdentity(PadMode::subagents("p|1", 2)), "subagents(parentUID: \"p%7C1\", page: 2)");
    EXPECT_EQ(padModeIdentity(PadMode::subagentFocus("p", "topic", -1)),
              "subagentFocus(parentUID: \"p\", subagentUID: \"topic\", page: -1)");
}

TEST(PadLayoutIdentityTest, IdentityListWritesCompactJSONWithEscapedSlashes) {
    EXPECT_EQ(identityList({}), "[]");
    EXPECT_EQ(identityList({"a/b", "c\\d", "x:y"}), "[\"a\\/b\",\"c\\\\d\",\"x%3Ay\"]");
    EXPECT_EQ(identityList({"tab\there", std::string("nul\x01", 4), "é"}), "[\"tab\\there\",\"nul\\u0001\",\"é\"]");
}

TEST(PadLayoutIdentityTest, NineEmptyKeysInTheGrid) {
    EXPECT_EQ(padLayoutIdentity(PadLayout::empty(), std::nullopt), "grid:" + joinedEmpty());
}

TEST(PadLayoutIdentityTest, SessionUIDsCannotShiftKeyBoundaries) {
    auto withBar = session("a|b", 0);
    auto withColon = session("a:b", 0);
    auto withEscape = session("a%3Ab", 0);
    EXPECT_EQ(keyIdentity(KeyContent::session(withBar)), "session:claude-code/local/a%7Cb");
    EXPECT_EQ(keyIdentity(KeyContent::session(withColon)), "session:claude-code/local/a%3Ab");
    EXPECT_EQ(keyIdentity(KeyContent::session(withEscape)), "session:claude-code/local/a%253Ab");
    EXPECT_NE(keyIdentity(KeyContent::session(withColon)), keyIdentity(KeyContent::session(withEscape)));
}

TEST(PadLayoutIdentityTest, FocusPrefixGuardsTheMarkerWord) {
    auto plain = session("s", 0);
    EXPECT_EQ(keyIdentity(KeyContent::focus(plain, FocusPart::approveDeny({}))),
              "focus:claude-code/local/s:::::" + std::string(":deny"));

    struct Case {
        std::string toolName;
        std::string part;
    };
    const Case cases[] = {{"topic", "%74opic"}, {"topics", "topics"}, {"my topic", "my topic"}, {"a:topic", "a%3Atopic"}};
    for (const auto& c : cases) {
        auto s = session("s", 0);
        s.pendingApproval = PendingApprovalInfo{};
        s.pendingApproval->requestID = "r1";
        s.pendingApproval->toolName = c.toolName;
        s.pendingApproval->commandSummary = "ls";
        EXPECT_EQ(keyIdentity(KeyContent::focus(s, FocusPart::approveAllow({}))),
                  "focus:claude-code/local/s:r1:::" + c.part + ":ls:allow")
            << c.toolName;
    }
}

TEST(PadLayoutIdentityTest, KeyIdentitiesOfEveryCase) {
    auto s = session("s", 0);
    s.pendingQuestion = PendingQuestionInfo{};
    s.pendingQuestion->requestID = "q/1";
    s.pendingQuestion->digest = "d";
    const std::string p = "focus:claude-code/local/s::q/1:d::";
    // In list forms the prefix is escaped a second time and its slashes written as "\/".
    const std::string listP = "focus%3Aclaude-code\\/local\\/s%3A%3Aq\\/1%3Ad%3A%3A";

    SubagentSnapshot sub;
    sub.id = "topic";
    QuestionOptionTile tile{2, "Yes", "do it", true, false, false, true};
    auto strip = QuestionStrip::make("Head", "Text?", true, 1, 3, false, false, true, 99);
    HubSummary hub;
    hub.waitingTarget = HubWaitingTarget{"w:1", "n", AgentKind::claudeCode, "local", 0, 1};
    HubSummary global;
    global.globalTarget = HubNavigationTarget{};
    global.globalTarget->sessionUID = "u/1";
    global.globalTarget->destinationTopicID = "agent:codex";
    global.globalTarget->destinationPage = 2;
    global.globalTarget->presentationRevision = 9;
    TopicKey topicKey;
    topicKey.topic.definition.id = "project:x";
    topicKey.epoch = 4;

    struct Case {
        KeyContent content;
        std::string identity;
    };
    const Case cases[] = {
        {KeyContent::empty(), "empty"},
        {KeyContent::hub(HubSummary{}), "hub:"},
        {KeyContent::hub(hub), "hub:w%3A1"},
        {KeyContent::hub(global), "[\"hub\",\"u\\/1\",\"agent%3Acodex\",\"2\",\"9\"]"},
        {KeyContent::topic(topicKey), "[\"topic\",\"project%3Ax\",\"4\"]"},
        {KeyContent::notice(Notice{"Hi: there", std::nullopt, Notice::Tone::attention}),
         "notice:Notice(title%3A %22Hi%3A there%22, detail%3A nil, tone%3A attention%29"},
        {KeyContent::focus(s, FocusPart::orb()), p + ":orb"},
        {KeyContent::focus(s, FocusPart::text(3)), p + ":text(tile%3A 3%29"},
        {KeyContent::focus(s, FocusPart::subagent(sub)), p + ":agent:%74opic"},
        {KeyContent::focus(s, FocusPart::questionOption(tile)),
         "[\"" + listP + "\",\"option\",\"2\",\"Yes\",\"do it\",\"true\",\"false\",\"false\",\"true\"]"},
        {KeyContent::focus(s, FocusPart::questionText(5, strip)),
         "[\"" + listP + "\",\"question\",\"5\",\"1\",\"3\",\"Head\",\"Text?\",\"true\",\"false\",\"false\"]"},
        {KeyContent::focus(s, FocusPart::questionOther(true, false)),
         "[\"" + listP + "\",\"other\",\"true\",\"false\"]"},
        {KeyContent::focus(s, FocusPart::questionSend(QuestionSendState(QuestionSendMode::answerOnMac, 0.5, true, "b"))),
         "[\"" + listP + "\",\"send\",\"answerOnMac\",\"true\",\"b\"]"},
    };
    for (const auto& c : cases) EXPECT_EQ(keyIdentity(c.content), c.identity) << c.identity;
}

TEST(PadLayoutIdentityTest, HoldProgressFeedbackAndStripTimeDoNotCount) {
    auto s = session("s", 0);
    auto strip = QuestionStrip::make("H", "T", false, 0, 1, false, false, false, 1);
    auto laterStrip = strip;
    laterStrip.since = 500;
    laterStrip.singleTile = true;
    struct Case {
        FocusPart a;
        FocusPart b;
    };
    const Case cases[] = {
        {FocusPart::approveDeny({0, std::nullopt}), FocusPart::approveDeny({0.7, ApprovalFeedback::denied})},
        {FocusPart::approveAllow({0.1, std::nullopt}), FocusPart::approveAllow({1, ApprovalFeedback::allowed})},
        {FocusPart::questionSend({QuestionSendMode::send, 0, true, ""}),
         FocusPart::questionSend({QuestionSendMode::send, 0.9, true, ""})},
        {FocusPart::questionText(0, strip), FocusPart::questionText(0, laterStrip)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(padLayoutIdentity(focusLayout(s, c.a), std::nullopt), padLayoutIdentity(focusLayout(s, c.b), std::nullopt));
    EXPECT_NE(padLayoutIdentity(focusLayout(s, FocusPart::questionSend({QuestionSendMode::send, 0, true, ""})), std::nullopt),
              padLayoutIdentity(focusLayout(s, FocusPart::questionSend({QuestionSendMode::next, 0, true, ""})), std::nullopt));
}

TEST(PadLayoutIdentityTest, TopicIdentityEscapes) {
    struct Case {
        std::string id;
        std::string identity;
    };
    const Case cases[] = {
        {"agent:codex", "agent:codex"},
        {"project:topic", "project%3At%6Fpic"},
        {"topic:x", "topic%3Ax"},
        {"a|b)\"%", "a%7Cb%29%22%25"},
        {"all", "all"},
        {"subtopic", "subt%6Fpic"},
        {"topics", "topics"},
    };
    for (const auto& c : cases) EXPECT_EQ(topicIdentity(c.id), c.identity) << c.id;
}

TEST(PadLayoutIdentityTest, LayoutIdentityWithTopics) {
    std::vector<KeyContent> keys(9, KeyContent::empty());
    keys[8] = KeyContent::hub(HubSummary{});
    PadLayout layout(keys, PadMode::grid());

    std::string closed = "grid:" + joinedEmpty().substr(0, 8 * 6 - 1) + "|hub::topic:project%3At%6Fpic:7:3";
    EXPECT_EQ(padLayoutIdentity(layout, presentation("project:topic")), closed);
    std::string open = "grid:" + joinedEmpty().substr(0, 8 * 6 - 1) + "|topicBack:topic:all:7:3";
    EXPECT_EQ(padLayoutIdentity(layout, presentation("all", true)), open);
    // Without topics the hub key reads its content and nothing is appended.
    EXPECT_EQ(padLayoutIdentity(layout, std::nullopt), "grid:" + joinedEmpty().substr(0, 8 * 6 - 1) + "|hub:");
}

}  // namespace
}  // namespace vazadar::testing
