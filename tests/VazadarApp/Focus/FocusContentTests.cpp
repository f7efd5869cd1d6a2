#include "Vazadar/VazadarApp/Focus/FocusContent.hpp"

#include <gtest/gtest.h>

#include <map>

#include "Vazadar/VazadarApp/Focus/PadFocusBuilder.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using Role = PadFocus::Role;
using Face = FocusContent::Face;

const Date now{50000};

SessionSnapshot focused(SessionActivity activity = SessionActivity::thinking) {
    auto s = testing::session("f", 0, activity);
    s.title = "Fix build";
    s.activitySince = Date{now.secondsSinceReferenceDate - 65};
    return s;
}

PadLayout page(const SessionSnapshot& s, const std::map<size_t, FocusPart>& parts) {
    std::vector<KeyContent> keys;
    for (size_t i = 0; i < 9; ++i) {
        auto it = parts.find(i);
        keys.push_back(KeyContent::focus(s, it != parts.end() ? it->second : FocusPart::title()));
    }
    return PadLayout(std::move(keys), PadMode::focus(s.uid()));
}

FocusContent content(const PadLayout& layout, const FocusTranscripts::Log* log = nullptr,
                     const std::optional<HubSummary>& hub = std::nullopt) {
    auto c = FocusContent::make(layout, PadFocusBuilder::make(layout), now, log, hub);
    EXPECT_TRUE(c.has_value());
    return c.value_or(FocusContent{});
}

FocusTranscripts::Log logOf(std::initializer_list<std::pair<const char*, bool>> entries, int64_t version = 7) {
    FocusTranscripts::Log log;
    for (auto [text, tool] : entries) log.entries.push_back(FocusTranscripts::Entry{text, tool});
    log.version = version;
    return log;
}

TEST(FocusContentTest, HeaderAndExit) {
    auto s = focused();
    s.subagentCount = 3;
    s.model = "opus";
    s.host = "box";
    auto c = content(page(s, {}));
    EXPECT_TRUE(c.header.focusHeader);
    EXPECT_EQ(c.header.tool, "+3 agents");
    EXPECT_EQ(c.header.lines, (std::vector<std::string>{"opus", "on box"}));
    EXPECT_EQ(c.header.timer, "1:05");
    EXPECT_EQ(c.exit.kind, DetailTileText::Kind::hub);
    EXPECT_EQ(c.exit.title, "Hub");
    EXPECT_EQ(c.exit.exitLine, "Press to exit");
    EXPECT_EQ(c.splitHeader.waiting, 0);
    EXPECT_EQ(c.splitHeader.state, "Thinking");
    EXPECT_EQ(c.splitHeader.title, "Fix build");
    EXPECT_EQ(c.splitHeader.provider, "Claude Code");
    EXPECT_EQ(c.splitHeader.timer, "1:05");
    EXPECT_EQ(c.splitHeader.uid, s.uid());

    s.subagentCount = 1;
    s.activity = SessionActivity::tool;
    s.toolLabel = "Bash ls";
    HubSummary hub;
    hub.counts = {{SessionActivity::waitingQuestion, 2}};
    auto withHub = content(page(s, {}), nullptr, hub);
    EXPECT_EQ(withHub.header.tool, "Bash \u00B7 +1 agent");
    EXPECT_EQ(withHub.splitHeader.waiting, 2);
    EXPECT_EQ(withHub.exit.state, "2 waiting");
    EXPECT_EQ(withHub.exit.exitLine, "Press to exit");
}

TEST(FocusContentTest, BodyFallbacksAndTranscript) {
    struct Case {
        const char* name;
        std::function<void(SessionSnapshot&)> set;
        std::optional<FocusTranscripts::Log> log;
        std::string body;
        std::vector<bool> dims;
    };
    const Case cases[] = {
        {"message kept whole", [](auto& s) { s.messageText = "  hello\n"; }, std::nullopt, "  hello\n", {}},
        {"blank message", [](auto& s) { s.messageText = " \n "; s.statusDetail = "Reading"; }, std::nullopt, "Reading", {}},
        {"tool label", [](auto& s) { s.toolLabel = "Grep x"; }, std::nullopt, "Grep x", {}},
        {"activity word", [](auto&) {}, std::nullopt, "Thinking", {}},
        {"empty log", [](auto& s) { s.messageText = "m"; }, logOf({}), "m", {}},
        {"all tools", [](auto&) {}, logOf({{"› a", true}, {"› b", true}}), "", {false, false}},
        {"mixed", [](auto&) {}, logOf({{"m1", false}, {"› t", true}, {"m2", false}, {"› u", true}}), "",
         {true, true, false, false}},
    };
    for (const auto& c : cases) {
        auto s = focused();
        c.set(s);
        auto fc = content(page(s, {}), c.log ? &*c.log : nullptr);
        EXPECT_EQ(fc.body, c.body) << c.name;
        EXPECT_EQ(fc.heading, "") << c.name;
        std::vector<bool> dims;
        for (const auto& line : fc.transcript) dims.push_back(line.dim);
        EXPECT_EQ(dims, c.dims) << c.name;
        EXPECT_EQ(fc.transcriptVersion, c.dims.empty() ? -1 : 7) << c.name;
        EXPECT_EQ(fc.splitRequest.bodyKind, SplitRequestContent::Body::prose) << c.name;
        EXPECT_EQ(fc.splitRequest.tag, "Thinking") << c.name;
    }
    auto s = focused();
    auto log = logOf({{"m1", false}, {"\u203A t", true}});
    auto fc = content(page(s, {}), &log);
    EXPECT_EQ(fc.splitRequest.body, "m1\n\u203A t");
    EXPECT_EQ(fc.splitRequest.tail, "2 lines");
    EXPECT_TRUE(fc.transcript[1].tool);
    s.messageText = "one line";
    EXPECT_EQ(content(page(s, {})).splitRequest.tail, "1 lines");
}

TEST(FocusContentTest, PermissionRequest) {
    testing::ScopedEnvironment home("HOME", "/home/ada");
    auto s = focused(SessionActivity::waitingPermission);
    s.cwd = "/home/ada/app";
    PendingApprovalInfo approval;
    approval.toolName = "";
    approval.command = "make\nmake test";
    s.pendingApproval = approval;
    auto log = logOf({{"m", false}});
    const std::map<size_t, FocusPart> parts = {{6, FocusPart::approveDeny({})},
                                               {8, FocusPart::approveAllow({0.4, std::nullopt})}};
    auto c = content(page(s, parts), &log);
    EXPECT_EQ(c.heading, "Permission request");
    EXPECT_EQ(c.body, "Allow ?\n\nmake\nmake test");
    EXPECT_TRUE(c.transcript.empty());
    EXPECT_EQ(c.transcriptVersion, -1);
    EXPECT_EQ(c.splitRequest.bodyKind, SplitRequestContent::Body::command);
    EXPECT_EQ(c.splitRequest.tag, "Permission \u00B7 needs approval");
    EXPECT_EQ(c.splitRequest.tail, "in ~/app \u00B7 3 lines");
    EXPECT_EQ(c.splitHeader.state, "Approval");

    s.pendingApproval->toolName = "Bash";
    s.pendingApproval->command = "ls";
    s.cwd.reset();
    auto short_ = content(page(s, parts));
    EXPECT_EQ(short_.heading, "Bash");
    EXPECT_EQ(short_.splitRequest.tag, "Bash \u00B7 needs approval");
    EXPECT_EQ(short_.splitRequest.tail, "");
}

TEST(FocusContentTest, ApprovalFaces) {
    using F = ApprovalFeedback;
    struct Case {
        std::optional<F> feedback;
        Face deny, allow;
    };
    auto face = [](Role role, const char* label, const char* detail, double progress, bool enabled, bool chosen,
                   bool dimmed, const char* key) {
        Face f;
        f.role = role;
        f.label = label;
        f.detail = detail;
        f.progress = progress;
        f.enabled = enabled;
        f.chosen = chosen;
        f.dimmed = dimmed;
        f.tone = role == Role::deny ? SessionActivity::error : SessionActivity::waitingPermission;
        f.keyLabel = key;
        return f;
    };
    const Case cases[] = {
        {std::nullopt, face(Role::deny, "Deny", "", 0, true, false, false, "7"),
         face(Role::allow, "Allow", "hold", 0.5, true, false, false, "9")},
        {F::sent, face(Role::deny, "Sent", "", 0, false, true, false, "7"),
         face(Role::allow, "Sent", "", 0.5, false, true, false, "9")},
        {F::allowed, face(Role::deny, "Deny", "", 0, false, false, true, "7"),
         face(Role::allow, "Allowed", "", 0.5, false, true, false, "9")},
        {F::denied, face(Role::deny, "Denied", "", 0, false, true, false, "7"),
         face(Role::allow, "Allow", "", 0.5, false, false, true, "9")},
    };
    auto s = focused(SessionActivity::waitingPermission);
    s.pendingApproval = PendingApprovalInfo{};
    for (const auto& c : cases) {
        auto fc = content(page(s, {{6, FocusPart::approveDeny({0.5, c.feedback})},
                                   {8, FocusPart::approveAllow({0.5, c.feedback})}}));
        EXPECT_EQ(fc.faces.at(6), c.deny);
        EXPECT_EQ(fc.faces.at(8), c.allow);
        Face exit;
        exit.role = Role::exit;
        exit.label = "Press to exit";
        exit.keyLabel = "1";
        EXPECT_EQ(fc.faces.at(0), exit);
        EXPECT_EQ(fc.faces.size(), 3u);
    }
}

TEST(FocusContentTest, QuestionFacesAndSplitCard) {
    auto s = focused(SessionActivity::waitingQuestion);
    s.pendingQuestion = PendingQuestionInfo{"q", "d", {QuestionSpec{"Which?", "Scope", true, {{"a", ""}, {"b", ""}}}}};
    auto strip = QuestionStrip{"Scope", "Which files?", true};
    auto opt = [](int64_t n, bool picked, bool readOnly, bool dimmed) {
        return FocusPart::questionOption(QuestionOptionTile{n, "L" + std::to_string(n), "", picked, true, readOnly, dimmed});
    };
    std::map<size_t, FocusPart> parts = {{0, opt(1, true, false, false)},
                                         {1, opt(2, false, true, false)},
                                         {2, opt(3, true, false, true)},
                                         {6, opt(4, false, false, false)},
                                         {3, FocusPart::questionText(0, strip)},
                                         {4, FocusPart::questionText(1, strip)},
                                         {8, FocusPart::questionSend(QuestionSendState(QuestionSendMode::send, 0.3,
                                                                                       false, "2 of 3"))}};
    auto c = content(page(s, parts));
    EXPECT_EQ(c.heading, "Scope");
    EXPECT_EQ(c.body, "Which files?");
    EXPECT_EQ(c.faces.at(0).enabled, true);
    EXPECT_EQ(c.faces.at(1).enabled, false);
    EXPECT_EQ(c.faces.at(2).enabled, false);
    EXPECT_EQ(c.faces.at(2).tone, SessionActivity::waitingQuestion);
    for (size_t key : {0, 1, 2, 6}) EXPECT_TRUE(c.faces.at(key).grid) << key;
    const Face& send = c.faces.at(8);
    EXPECT_EQ(send.label, "Send");
    EXPECT_EQ(send.detail, "2 of 3");
    EXPECT_EQ(send.countLine, "2 of 3");
    EXPECT_DOUBLE_EQ(send.progress, 0.3);
    EXPECT_FALSE(send.enabled);
    EXPECT_EQ(c.faces.at(3).label, "Press to exit");
    EXPECT_EQ(c.splitRequest.bodyKind, SplitRequestContent::Body::question);
    EXPECT_EQ(c.splitRequest.tag, "Question \u00B7 multi-select");
    EXPECT_EQ(c.splitRequest.tail, "4 options");
    EXPECT_EQ(c.splitRequest.meta, "2 of 4 picked \u00B7 tap to toggle");
    EXPECT_EQ(c.splitRequest.hint, "");

    // Two strips: no heading, "header: text" lines; three options: no grid.
    parts.erase(6);
    parts[4] = FocusPart::questionText(1, QuestionStrip{"Next", "Proceed?"});
    parts[8] = FocusPart::questionSend(QuestionSendState(QuestionSendMode::send, 0, true, "1 of 2"));
    c = content(page(s, parts));
    EXPECT_EQ(c.heading, "");
    EXPECT_EQ(c.body, "Scope: Which files?\nNext: Proceed?");
    EXPECT_FALSE(c.faces.at(0).grid);
    EXPECT_EQ(c.faces.at(8).detail, "hold \u00B7 1 of 2");
}

TEST(FocusContentTest, SendFacesByMode) {
    using M = QuestionSendMode;
    struct Case {
        M mode;
        const char* label;
        const char* detail;
    };
    const Case cases[] = {{M::next, "Next", "b"}, {M::answerOnMac, "Answer on computer", "tap"}, {M::sent, "Sent", ""},
                          {M::answered, "Answered", ""}, {M::closed, "Closed", ""}, {M::notSent, "Not sent", ""}};
    for (const auto& c : cases) {
        auto s = focused(SessionActivity::waitingQuestion);
        auto fc = content(page(s, {{0, FocusPart::questionOption(QuestionOptionTile{1, "A", ""})},
                                   {3, FocusPart::questionText(0, QuestionStrip{"", "Go?"})},
                                   {8, FocusPart::questionSend(QuestionSendState(c.mode, 0, true, "b"))}}));
        const Face& f = fc.faces.at(8);
        EXPECT_EQ(f.label, c.label);
        EXPECT_EQ(f.detail, c.detail);
        EXPECT_EQ(f.chosen, c.mode == M::sent);
        EXPECT_EQ(f.send->mode, c.mode);
        EXPECT_EQ(fc.splitRequest.hint, "tap 1 below, then hold 9 to send");
        EXPECT_EQ(fc.splitRequest.tail, "1 option");
        EXPECT_EQ(fc.splitRequest.tag, "Question \u00B7 single choice");
    }
    auto readOnly = focused(SessionActivity::waitingQuestion);
    auto fc = content(page(readOnly, {{3, FocusPart::questionText(0, QuestionStrip{"", "Pick", false, 0, 1, true})}}));
    EXPECT_EQ(fc.splitRequest.meta, "answer on computer");
    EXPECT_EQ(fc.splitRequest.hint, "tap 1 or 2 below, then hold 9 to send");
    EXPECT_EQ(fc.splitRequest.tail, "0 options");
    EXPECT_EQ(fc.heading, "");
    EXPECT_EQ(fc.body, "Pick");
}

TEST(FocusContentTest, TextKeyNamesTheTextTileInputs) {
    auto s = focused();
    auto log = logOf({{"m", false}}, 3);
    auto base = content(page(s, {}), &log);
    EXPECT_EQ(base.textKey(), "focus-text\x01" + s.uid() + "\x01" "3\x01\x01\x01thinking");
    auto facesOnly = base;
    facesOnly.faces.clear();
    EXPECT_EQ(facesOnly.textKey(), base.textKey());
    std::vector<std::function<void(FocusContent&)>> changes = {
        [](auto& c) { c.transcriptVersion = 4; }, [](auto& c) { c.heading = "h"; }, [](auto& c) { c.body = "b"; },
        [](auto& c) { c.session.activity = SessionActivity::tool; }};
    for (const auto& change : changes) {
        auto changed = base;
        change(changed);
        EXPECT_NE(changed.textKey(), base.textKey());
    }
}

TEST(FocusContentTest, FirstSessionAndAbsence) {
    auto s = focused();
    PadLayout grid({KeyContent::session(s)}, PadMode::grid());
    EXPECT_FALSE(FocusContent::firstSession(grid));
    EXPECT_FALSE(FocusContent::make(grid, std::nullopt, now, nullptr, std::nullopt));
    auto other = testing::session("g", 1);
    PadLayout mixed({KeyContent::session(other), KeyContent::empty(), KeyContent::focus(s, FocusPart::orb())},
                    PadMode::focus(s.uid()));
    EXPECT_EQ(FocusContent::firstSession(mixed), s);
    EXPECT_EQ(FocusContent::stateWord(focused(SessionActivity::streaming)), "Writing");
    EXPECT_EQ(FocusContent::stateWord(focused(SessionActivity::waitingPermission)), "Approval");
}

}  // namespace
}  // namespace vazadar
