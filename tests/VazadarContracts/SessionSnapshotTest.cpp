#include <gtest/gtest.h>

#include <functional>

#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

SessionSnapshot minimal(std::string host = "local") {
    return SessionSnapshot::make({
        .id = "abc",
        .agent = AgentKind::claudeCode,
        .host = std::move(host),
        .title = "Fix the build",
        .activity = SessionActivity::idle,
        .activitySince = Date{100},
        .subagentCount = 0,
        .slot = 3,
        .openURL = std::nullopt,
        .isBackground = false,
        .receivesHooks = true,
        .lastEventAt = Date{150},
        .subagents = std::vector<SubagentSnapshot>{},
    });
}

PendingApprovalInfo approval(std::optional<CodexAppServerApprovalTarget> target = std::nullopt) {
    PendingApprovalInfo a;
    a.requestID = "req";
    a.toolName = "Bash";
    a.commandSummary = "make";
    a.requestedAt = Date{120};
    a.maxAgeSeconds = 300;
    a.appServerTarget = std::move(target);
    return a;
}

PendingQuestionInfo question(size_t count = 1, size_t options = 2) {
    PendingQuestionInfo q;
    q.requestID = "q";
    q.digest = "d";
    for (size_t i = 0; i < count; ++i) {
        QuestionSpec spec{"Which?", "", false, {}};
        for (size_t j = 0; j < options; ++j) spec.options.push_back({"o", ""});
        q.questions.push_back(spec);
    }
    q.maxAgeSeconds = 60;
    return q;
}

SessionSnapshot full() {
    auto sub = SubagentSnapshot::make("s1", "claude-code/local/abc", "Explorer", "Explore", SessionActivity::tool,
                                      Date{1}, std::nullopt, "Read", ToolKind::read, "m", "d", Date{2}, std::nullopt, 0,
                                      false, "detail");
    SessionSnapshot s = SessionSnapshot::make({
        .id = "abc",
        .identityID = "identity",
        .agent = AgentKind::codex,
        .host = "local",
        .title = "title",
        .cwd = "/work",
        .project = "proj",
        .model = "gpt",
        .activity = SessionActivity::tool,
        .activitySince = Date{10},
        .toolLabel = "Bash",
        .toolKind = ToolKind::shell,
        .messageText = "hello",
        .messageID = "m1",
        .statusDetail = "running make",
        .subagentCount = 1,
        .slot = 4,
        .pid = 4242,
        .cmuxWorkspaceID = "ws",
        .cmuxPanelID = "panel",
        .entrypoint = "cli",
        .openURL = URL::literal("codex://threads/abc"),
        .isBackground = true,
        .receivesHooks = true,
        .lastEventAt = Date{20},
        .requestText = "request",
        .requestShortenedBySource = true,
        .qualifier = SessionQualifier::hooksNotReceived,
        .pendingApproval = approval(),
        .pendingQuestion = question(),
        .subagents = std::vector<SubagentSnapshot>{sub},
    });
    s.isPinned = true;
    s.topicPinContext = TopicPinContext{"topic", 2, 7};
    return s;
}

TEST(SessionSnapshotTest, ConstructionDefaults) {
    auto s = minimal();
    EXPECT_FALSE(s.isPinned);
    EXPECT_FALSE(s.topicPinContext);
    EXPECT_FALSE(s.identityID);
    EXPECT_FALSE(s.pendingApproval);
    EXPECT_EQ(s.slot, 3);
    EXPECT_EQ(s.host, "local");
}

TEST(SessionSnapshotTest, Uid) {
    auto s = minimal();
    EXPECT_EQ(s.uid(), "claude-code/local/abc");
    s.identityID = "xyz";
    EXPECT_EQ(s.uid(), "claude-code/local/xyz");
    s.identityID = "";
    EXPECT_EQ(s.uid(), "claude-code/local/");
}

TEST(SessionSnapshotTest, EqualityAndHashingCoverAllFields) {
    // Fails to compile when a field is added without revisiting equality, hashing and this test.
    {
        auto [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22,
              f23, f24, f25, f26, f27, f28, f29, f30, f31, f32] = full();
        (void)f0;
    }
    const std::vector<std::pair<const char*, std::function<void(SessionSnapshot&)>>> mutations = {
        {"id", [](auto& s) { s.id = "other"; }},
        {"agent", [](auto& s) { s.agent = AgentKind::zcode; }},
        {"host", [](auto& s) { s.host = "remote"; }},
        {"identityID", [](auto& s) { s.identityID.reset(); }},
        {"title", [](auto& s) { s.title = "t2"; }},
        {"cwd", [](auto& s) { s.cwd = "/other"; }},
        {"project", [](auto& s) { s.project.reset(); }},
        {"model", [](auto& s) { s.model = "m2"; }},
        {"activity", [](auto& s) { s.activity = SessionActivity::idle; }},
        {"activitySince", [](auto& s) { s.activitySince = Date{11}; }},
        {"toolLabel", [](auto& s) { s.toolLabel = "Read"; }},
        {"toolKind", [](auto& s) { s.toolKind = ToolKind::read; }},
        {"messageText", [](auto& s) { s.messageText.reset(); }},
        {"messageID", [](auto& s) { s.messageID = "m2"; }},
        {"statusDetail", [](auto& s) { s.statusDetail = "x"; }},
        {"subagentCount", [](auto& s) { s.subagentCount = 2; }},
        {"slot", [](auto& s) { s.slot = 5; }},
        {"pid", [](auto& s) { s.pid = 1; }},
        {"cmuxWorkspaceID", [](auto& s) { s.cmuxWorkspaceID.reset(); }},
        {"cmuxPanelID", [](auto& s) { s.cmuxPanelID = "p2"; }},
        {"entrypoint", [](auto& s) { s.entrypoint = "desktop"; }},
        {"openURL", [](auto& s) { s.openURL.reset(); }},
        {"isBackground", [](auto& s) { s.isBackground = false; }},
        {"receivesHooks", [](auto& s) { s.receivesHooks = false; }},
        {"lastEventAt", [](auto& s) { s.lastEventAt = Date{21}; }},
        {"requestText", [](auto& s) { s.requestText = "other"; }},
        {"requestShortenedBySource", [](auto& s) { s.requestShortenedBySource = false; }},
        {"qualifier", [](auto& s) { s.qualifier = SessionQualifier::finalTextOnly; }},
        {"pendingApproval", [](auto& s) { s.pendingApproval->cwd = "/x"; }},
        {"pendingQuestion", [](auto& s) { s.pendingQuestion.reset(); }},
        {"subagents", [](auto& s) { s.subagents[0].slot = 9; }},
        {"isPinned", [](auto& s) { s.isPinned = false; }},
        {"topicPinContext", [](auto& s) { s.topicPinContext->navigationRevision = 8; }},
    };
    ASSERT_EQ(mutations.size(), 33u);
    const auto base = full();
    EXPECT_EQ(base, full());
    EXPECT_EQ(hashValue(base), hashValue(full()));
    for (const auto& [name, mutate] : mutations) {
        auto changed = full();
        mutate(changed);
        EXPECT_NE(base, changed) << name;
        EXPECT_NE(hashValue(base), hashValue(changed)) << name;
    }
}

TEST(SessionSnapshotTest, JSONRoundTripDropsFieldsWithoutJSONForm) {
    auto s = full();
    auto text = encodeJSON(s);
    ASSERT_TRUE(text);
    auto back = decodeJSON<SessionSnapshot>(*text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_FALSE(back->requestText);
    EXPECT_FALSE(back->requestShortenedBySource);
    EXPECT_FALSE(back->qualifier);
    EXPECT_FALSE(back->isPinned);
    EXPECT_FALSE(back->topicPinContext);
    EXPECT_NE(*back, s);
    auto expected = s;
    expected.requestText.reset();
    expected.requestShortenedBySource.reset();
    expected.qualifier.reset();
    expected.isPinned = false;
    expected.topicPinContext.reset();
    EXPECT_EQ(*back, expected);

    auto json = toJSON(s);
    EXPECT_EQ(json.size(), 28u);
    EXPECT_EQ(json["openURL"], "codex://threads/abc");
    EXPECT_EQ(json["pid"], 4242);

    auto minimalJSON = toJSON(minimal());
    EXPECT_TRUE(minimalJSON["subagents"].is_array());
    EXPECT_FALSE(minimalJSON.contains("identityID"));
    EXPECT_FALSE(minimalJSON.contains("pendingApproval"));
}

std::string documentWith(const std::string& extra, bool withSubagents = true) {
    std::string doc = R"({"id":"a","agent":"codex","host":"local","title":"t","activity":"idle","activitySince":1,)"
                      R"("subagentCount":0,"slot":0,"isBackground":false,"receivesHooks":true,"lastEventAt":2)";
    if (withSubagents) doc += R"(,"subagents":[])";
    if (!extra.empty()) doc += "," + extra;
    return doc + "}";
}

TEST(SessionSnapshotTest, DecodingRules) {
    auto ok = decodeJSON<SessionSnapshot>(documentWith(R"("toolKind":null,"unknown":{"x":1})"));
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_FALSE(ok->toolKind);
    EXPECT_TRUE(ok->subagents.empty());

    struct Failure {
        std::string doc;
        DecodeError::Kind kind;
        const char* path;
    };
    const Failure failures[] = {
        {documentWith("", false), DecodeError::Kind::keyNotFound, ""},
        {documentWith(R"("toolKind":"hammer")"), DecodeError::Kind::dataCorrupted, "toolKind"},
        {documentWith(R"("pid":2147483648)"), DecodeError::Kind::dataCorrupted, "pid"},
        {documentWith(R"("openURL":"")"), DecodeError::Kind::dataCorrupted, "openURL"},
        {documentWith(R"("openURL":"a b")"), DecodeError::Kind::dataCorrupted, "openURL"},
        {documentWith(R"("pendingApproval":{"requestID":"r"})"), DecodeError::Kind::keyNotFound, "pendingApproval"},
        {documentWith(R"("subagents":[{}])", false), DecodeError::Kind::keyNotFound, "subagents[0]"},
    };
    for (const auto& f : failures) {
        auto r = decodeJSON<SessionSnapshot>(f.doc);
        ASSERT_FALSE(r) << f.doc;
        EXPECT_EQ(r.error().kind, f.kind) << f.doc;
        EXPECT_EQ(codingPathString(r.error().codingPath), f.path) << f.doc;
    }
    auto nullTitle = decodeJSON<SessionSnapshot>(R"({"id":"a","agent":"codex","host":"local","title":null})");
    ASSERT_FALSE(nullTitle);
    EXPECT_EQ(nullTitle.error().kind, DecodeError::Kind::valueNotFound);
}

TEST(SessionSnapshotTest, CanAnswerApprovalTable) {
    CodexAppServerApprovalTarget matching{"devbox", "abc", "turn", "item", "req"};
    struct Case {
        const char* name;
        AgentKind agent;
        std::string host;
        std::optional<PendingApprovalInfo> approval;
        bool expected;
    };
    auto with = [&](auto change) {
        auto t = matching;
        change(t);
        return approval(t);
    };
    const Case cases[] = {
        {"no approval", AgentKind::claudeCode, "local", std::nullopt, false},
        {"local without target", AgentKind::claudeCode, "local", approval(), true},
        {"remote without target", AgentKind::claudeCode, "devbox", approval(), false},
        {"codex remote matching target", AgentKind::codex, "devbox", approval(matching), true},
        {"claude with matching target", AgentKind::claudeCode, "devbox", approval(matching), false},
        {"target host differs", AgentKind::codex, "devbox", with([](auto& t) { t.host = "local"; }), false},
        {"target thread differs", AgentKind::codex, "devbox", with([](auto& t) { t.threadID = "zzz"; }), false},
        {"target identity differs", AgentKind::codex, "devbox", with([](auto& t) { t.identity = "other"; }), false},
        {"codex local matching", AgentKind::codex, "local", with([](auto& t) { t.host = "local"; }), true},
    };
    for (const auto& c : cases) {
        auto s = minimal(c.host);
        s.agent = c.agent;
        s.pendingApproval = c.approval;
        EXPECT_EQ(s.canAnswerApproval(), c.expected) << c.name;
    }
    // The desktop target is not consulted.
    auto s = minimal();
    s.pendingApproval = approval();
    s.pendingApproval->desktopTarget = CodexDesktopApprovalTarget{"t", "h", "i"};
    EXPECT_TRUE(s.canAnswerApproval());
}

TEST(SessionSnapshotTest, EffectiveQualifierTable) {
    using Q = std::optional<SessionQualifier>;
    struct Case {
        const char* name;
        std::string host;
        SessionActivity activity;
        Q stored;
        std::optional<std::string> statusDetail;
        std::optional<PendingApprovalInfo> approval;
        std::optional<PendingQuestionInfo> question;
        Q expected;
    };
    const auto hd = SessionQualifier::hostDisconnected;
    const auto aos = SessionQualifier::answerOnScreen;
    const auto hooks = SessionQualifier::hooksNotReceived;
    const Case cases[] = {
        // Rule 1: a stored host loss wins.
        {"stored host loss while waiting", "local", SessionActivity::waitingPermission, hd, {}, approval(), {}, hd},
        // Rule 2: remote with a lost-host detail, in every activity.
        {"remote host offline idle", "devbox", SessionActivity::idle, {}, "host offline", {}, {}, hd},
        {"remote host disconnected waiting", "devbox", SessionActivity::waitingQuestion, hooks, "host disconnected", {},
         question(), hd},
        {"local host offline detail", "local", SessionActivity::idle, {}, "host offline", {}, {}, Q{}},
        {"capitalised detail", "devbox", SessionActivity::idle, {}, "Host offline", {}, {}, Q{}},
        // Rule 3: not waiting shows the stored qualifier.
        {"not waiting stored", "devbox", SessionActivity::thinking, hooks, {}, {}, {}, hooks},
        {"not waiting none", "local", SessionActivity::done, {}, {}, {}, {}, Q{}},
        // Rule 4: permission waits.
        {"local answerable permission", "local", SessionActivity::waitingPermission, hooks, {}, approval(), {}, hooks},
        {"remote permission", "devbox", SessionActivity::waitingPermission, hooks, {}, approval(), {}, aos},
        {"permission without approval", "local", SessionActivity::waitingPermission, {}, {}, {}, {}, aos},
        // Rule 5: question waits.
        {"local answerable question", "local", SessionActivity::waitingQuestion, {}, {}, {}, question(), Q{}},
        {"remote question", "devbox", SessionActivity::waitingQuestion, {}, {}, {}, question(), aos},
        {"five questions", "local", SessionActivity::waitingQuestion, hooks, {}, {}, question(5), aos},
        {"one option", "local", SessionActivity::waitingQuestion, {}, {}, {}, question(1, 1), aos},
        {"no question", "local", SessionActivity::waitingQuestion, {}, {}, {}, {}, aos},
    };
    for (const auto& c : cases) {
        auto s = minimal(c.host);
        s.activity = c.activity;
        s.qualifier = c.stored;
        s.statusDetail = c.statusDetail;
        s.pendingApproval = c.approval;
        s.pendingQuestion = c.question;
        EXPECT_EQ(s.effectiveQualifier(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vazadar
