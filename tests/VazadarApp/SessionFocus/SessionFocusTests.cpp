#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "Vazadar/VazadarApp/SessionFocus/SessionFocus.hpp"
#include "Vazadar/VazadarApp/SessionFocus/UnsupportedTerminalTabFocus.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/VazadarApp/SessionFocus/FakeAccessibility.hpp"
#include "tests/VazadarApp/SessionFocus/SecondsClock.hpp"
#include "tests/support/SessionSnapshots.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::FakeAccessibility;

// A terminal back end that answers a fixed outcome.
struct FixedTerminal final : TerminalTabFocusing {
    TerminalFocusOutcome outcome;
    explicit FixedTerminal(TerminalFocusOutcome o) : outcome(o) {}
    TerminalFocusOutcome focus(const TerminalFocusRequest&, const std::function<bool()>&) override { return outcome; }
};

struct FocusRig {
    RunLoopMainQueue main;
    testing::TempFolder config{"claude"};
    testing::SecondsClock clock;
    std::shared_ptr<FakeAccessibility> accessibility = std::make_shared<FakeAccessibility>();
    std::mutex lock;
    std::vector<std::string> log;
    std::vector<std::string> opened;
    std::vector<std::string> acknowledged;
    std::vector<std::string> activatedApps;
    std::vector<int32_t> activatedHosts;
    std::vector<std::string> errors;
    std::map<std::string, int32_t> runningApps;
    bool hostAnswer = false;
    bool demo = false;
    int inputStamps = 0;
    std::optional<std::string> kimiTitle;
    std::function<KimiCodeSessionFocus::Outcome(const KimiSessionFocusRequest&, const ZCodeFocusBudget&)> kimi;
    std::function<AntigravityFocusOutcome(const AntigravityConversationRoute&, const AntigravityCancellationFlag&)>
        antigravity;
    std::shared_ptr<TerminalTabFocusing> terminal = std::make_shared<UnsupportedTerminalTabFocus>();
    std::shared_ptr<SessionFocus> focus;

    std::shared_ptr<SessionFocus> make() {
        SessionFocus::Dependencies deps;
        deps.main = &main;
        deps.log = [this](std::string_view line) {
            {
                std::lock_guard guard(lock);
                log.emplace_back(line);
            }
            // Lines come from the focus workers too: a wake for a main queue waiting for them.
            main.post([] {});
        };
        deps.accessibility = accessibility;
        deps.terminalTabFocus = terminal;
        deps.openSessionURL = [this](const URL& url) {
            opened.push_back(url.absoluteString);
            return true;
        };
        deps.activateApp = [this](const std::string& bundle) -> std::optional<int32_t> {
            activatedApps.push_back(bundle);
            auto it = runningApps.find(bundle);
            if (it == runningApps.end()) return std::nullopt;
            return it->second;
        };
        deps.activateHostOfPID = [this](int32_t pid) {
            activatedHosts.push_back(pid);
            return hostAnswer;
        };
        deps.focusKimiSession = kimi;
        deps.focusAntigravityConversation = antigravity;
        deps.zcodeTaskTitle = [](const std::string&) { return std::optional<std::string>("Fix"); };
        deps.kimiSessionTitle = [this](const std::string&) { return kimiTitle; };
        deps.acknowledgeSession = [this](const std::string& uid) { acknowledged.push_back(uid); };
        deps.stampInputTime = [this] { ++inputStamps; };
        deps.demoScenePlaying = [this] { return demo; };
        deps.setLastError = [this](const std::string& e) { errors.push_back(e); };
        deps.claudeConfigDirectory = config.path();
        deps.clock = clock.reader();
        focus = std::make_shared<SessionFocus>(deps);
        return focus;
    }
    std::vector<std::string> lines() {
        std::lock_guard guard(lock);
        return log;
    }
    bool waitForLines(size_t count) {
        return main.runUntil([&] { return lines().size() >= count; }, testing::defaultWaitLimit);
    }
};

SessionSnapshot sessionOf(AgentKind agent, std::string host = "local") {
    return testing::session("s1", 0, SessionActivity::idle, std::move(host), std::move(agent));
}

TEST(SessionFocus, QuietCasesDoNothing) {
    {
        FocusRig rig;
        rig.demo = true;
        rig.make()->focusSession(sessionOf(AgentKind::claudeCode));
        EXPECT_TRUE(rig.acknowledged.empty());
        EXPECT_TRUE(rig.lines().empty());
    }
    {
        FocusRig rig;
        rig.make()->focusSession(sessionOf(AgentKind::claudeCode, "box"));
        EXPECT_TRUE(rig.acknowledged.empty());
        EXPECT_TRUE(rig.lines().empty());
    }
}

TEST(SessionFocus, TheFallbackLinksAndActivates) {
    struct Case {
        std::string name;
        std::function<void(FocusRig&, SessionSnapshot&)> setUp;
        AgentKind agent;
        std::string line;
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases{
        {"outside adapter on a remote host", [](FocusRig&, SessionSnapshot& s) {
             s.host = "box";
             s.openURL = URL::literal("https://example.com/s/1");
         },
         AgentKind("com.example.agent"),
         "tap com.example.agent/box/s1: link https://example.com/s/1 (tracker) -> opened; activate not local",
         {"https://example.com/s/1"}},
        {"registry link", [](FocusRig& r, SessionSnapshot& s) {
             s.pid = 4242;
             std::filesystem::create_directories(r.config.path() / "sessions");
             testing::writeFile(r.config.path() / "sessions/4242.json",
                                R"({"sessionId":"s1","hostSessionId":"local_ab12"})");
             r.hostAnswer = true;
         },
         AgentKind::claudeCode,
         "tap claude-code/local/s1: link claude://code/continue?session=local_ab12 (sessions/4242.json) -> opened; "
         "activate host of pid 4242 -> true",
         {"claude://code/continue?session=local_ab12"}},
        {"registry naming another session", [](FocusRig& r, SessionSnapshot& s) {
             s.pid = 4242;
             std::filesystem::create_directories(r.config.path() / "sessions");
             testing::writeFile(r.config.path() / "sessions/4242.json",
                                R"({"sessionId":"s2","hostSessionId":"local_ab12"})");
         },
         AgentKind::claudeCode,
         "tap claude-code/local/s1: link none (sessions/4242.json) -> no link; activate host of pid 4242 -> false",
         {}},
        {"state-changing route", [](FocusRig&, SessionSnapshot& s) { s.openURL = URL::literal("claude://resume?x=1"); },
         AgentKind::claudeCode,
         "tap claude-code/local/s1: link claude://resume?x=1 (tracker) -> refused (state-changing route); activate no host",
         {}},
        {"zcode open route",
         [](FocusRig&, SessionSnapshot& s) { s.openURL = URL::literal("zcode://workspace/open?p=/x"); },
         AgentKind::zcode,
         "tap zcode/local/s1: link zcode://workspace/open?p=/x (tracker) -> refused (state-changing route); "
         "activate no host",
         {}},
        {"file link", [](FocusRig&, SessionSnapshot& s) { s.openURL = URL::literal("file:///etc/passwd"); },
         AgentKind::codex,
         "tap codex/local/s1: link file:///etc/passwd (tracker) -> refused (scheme not allowed); activate no host",
         {}},
        {"cmux with nothing running", [](FocusRig&, SessionSnapshot& s) {
             s.pid = 4242;
             s.cmuxWorkspaceID = "W";
             s.cmuxPanelID = "P";
             s.openURL = URL::literal("https://example.com");
         },
         AgentKind::claudeCode, "tap claude-code/local/s1: link none (-) -> no link; activate host of pid 4242 -> false",
         {}},
        {"cmux running", [](FocusRig& r, SessionSnapshot& s) {
             s.pid = 4242;
             s.cmuxWorkspaceID = "W";
             s.cmuxPanelID = "P";
             r.runningApps["com.cmuxterm.app"] = 9;
         },
         AgentKind::claudeCode,
         "tap claude-code/local/s1: link none (-) -> no link; activate terminal com.cmuxterm.app activated", {}},
        {"cmux host found", [](FocusRig& r, SessionSnapshot& s) {
             s.pid = 4242;
             s.cmuxWorkspaceID = "W";
             s.cmuxPanelID = "P";
             r.hostAnswer = true;
         },
         AgentKind::claudeCode, "tap claude-code/local/s1: link none (-) -> no link; activate terminal host of pid 4242",
         {}},
        {"desktop app not running", [](FocusRig& r, SessionSnapshot& s) {
             s.pid = 4242;
             r.hostAnswer = true;
         },
         AgentKind::zcode, "tap zcode/local/s1: link none (-) -> no link; activate host of pid 4242 -> true", {}},
        {"codex app running", [](FocusRig& r, SessionSnapshot&) { r.runningApps["com.openai.codex"] = 5; },
         AgentKind::codex, "tap codex/local/s1: link none (-) -> no link; activate com.openai.codex activated", {}},
    };
    for (const auto& c : cases) {
        FocusRig rig;
        auto session = sessionOf(c.agent);
        c.setUp(rig, session);
        rig.make()->focusSession(session);
        ASSERT_TRUE(rig.waitForLines(1)) << c.name;
        EXPECT_EQ(rig.lines().back(), c.line) << c.name;
        EXPECT_EQ(rig.opened, c.opened) << c.name;
        EXPECT_EQ(rig.acknowledged, std::vector<std::string>{session.uid()}) << c.name;
    }
}

TEST(SessionFocus, TerminalOutcomesAndTheNoticeShownOnce) {
    {
        FocusRig rig;
        rig.terminal = std::make_shared<FixedTerminal>(TerminalFocusOutcome::focused);
        auto session = sessionOf(AgentKind::claudeCode);
        session.pid = 4242;
        rig.make()->focusSession(session);
        ASSERT_TRUE(rig.waitForLines(1));
        EXPECT_EQ(rig.lines(), std::vector<std::string>{"tap claude-code/local/s1: terminal tab selected"});
        EXPECT_TRUE(rig.activatedHosts.empty());
    }
    {
        FocusRig rig;
        rig.terminal = std::make_shared<FixedTerminal>(TerminalFocusOutcome::denied);
        auto session = sessionOf(AgentKind::claudeCode);
        session.pid = 4242;
        auto focus = rig.make();
        focus->focusSession(session);
        ASSERT_TRUE(rig.waitForLines(2));
        focus->focusSession(session);
        ASSERT_TRUE(rig.waitForLines(4));
        auto lines = rig.lines();
        EXPECT_EQ(lines[0], "tap claude-code/local/s1: exact tab denied; activating the app");
        EXPECT_EQ(lines[1], "tap claude-code/local/s1: link none (sessions/4242.json) -> no link; activate host of pid "
                            "4242 -> false");
        EXPECT_EQ(rig.errors, std::vector<std::string>{std::string(SessionFocus::terminalDeniedNotice)});
    }
    {
        // The seam of today answers unsupported and focus falls back.
        FocusRig rig;
        auto session = sessionOf(AgentKind::codex);
        rig.make()->focusSession(session);
        ASSERT_TRUE(rig.waitForLines(2));
        EXPECT_EQ(rig.lines()[0], "tap codex/local/s1: exact tab unsupported; activating the app");
        EXPECT_EQ(rig.lines()[1], "tap codex/local/s1: link none (-) -> no link; activate no host");
    }
}

TEST(SessionFocus, ZCodeRowSearchRunsOnItsWorkerAgainstTheAppsProcess) {
    FocusRig rig;
    rig.runningApps["dev.zcode.app"] = rig.accessibility->pid;
    int sidebar = rig.accessibility->add(0, {.role = "AXOutline", .identifier = "sidebar"});
    int row = rig.accessibility->addPressable(sidebar, {.role = "AXRow", .identifier = "task:sess_9"});
    auto session = sessionOf(AgentKind::zcode);
    session.id = "sess_9";
    auto focus = rig.make();
    focus->focusSession(session);
    focus->zcodeFocusWorker().queue().sync([] {});
    EXPECT_EQ(rig.accessibility->pressed(), std::vector<int>{row});
    EXPECT_EQ(rig.lines(),
              std::vector<std::string>{"tap zcode/local/sess_9: link none (-) -> no link; activate dev.zcode.app activated"});
}

TEST(SessionFocus, KimiRowFocusLogsItsOutcomeAndANewTapCancelsTheOldOne) {
    {
        FocusRig rig;
        rig.runningApps["com.kimi.code.desktop"] = 31;
        auto focus = rig.make();
        focus->focusSession(sessionOf(AgentKind::kimiCode));
        EXPECT_EQ(rig.lines().front(), "tap kimi-code/local/s1: kimi sidebar row -> no Kimi title");
    }
    FocusRig rig;
    rig.runningApps["com.kimi.code.desktop"] = 31;
    rig.kimiTitle = "Fix";
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    std::vector<KimiSessionFocusRequest> requests;
    rig.kimi = [&](const KimiSessionFocusRequest& request, const ZCodeFocusBudget& budget) {
        std::unique_lock guard(lock);
        requests.push_back(request);
        if (requests.size() == 1) {
            entered = true;
            changed.notify_all();
            // Holds until the next tap cancels this budget.
            changed.wait(guard, [&] { return budget.isCancelled(); });
            return KimiCodeSessionFocus::Outcome::timedOut;
        }
        return KimiCodeSessionFocus::Outcome::selected;
    };
    auto focus = rig.make();
    auto first = sessionOf(AgentKind::kimiCode);
    first.cwd = "/home/u/alpha/";
    focus->focusSession(first);
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return entered; });
    }
    auto second = sessionOf(AgentKind::kimiCode);
    second.id = "s2";
    focus->focusSession(second);
    changed.notify_all();
    focus->kimiFocusWorker().queue().sync([] {});
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], (KimiSessionFocusRequest{31, "Fix", "alpha"}));
    EXPECT_EQ(requests[1], (KimiSessionFocusRequest{31, "Fix", std::nullopt}));
    auto lines = rig.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "tap kimi-code/local/s2: kimi sidebar row -> selected"), lines.end());
}

TEST(SessionFocus, AntigravityConversationFocusLogsItsOutcomeAndANewTapCancelsTheOldOne) {
    const std::string firstID = "0f0e0d0c-0b0a-4908-8706-050403020100";
    const std::string secondID = "1f1e1d1c-1b1a-4918-8716-151413121110";
    FocusRig rig;
    rig.runningApps["com.google.antigravity"] = 41;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> routes;
    bool firstSawCancel = false;
    rig.antigravity = [&](const AntigravityConversationRoute& route, const AntigravityCancellationFlag& flag) {
        {
            std::lock_guard guard(lock);
            routes.push_back(route.path());
            changed.notify_all();
        }
        if (route.cascadeID == firstID) {
            // Holds until the next tap cancels it.
            while (!flag.isCancelled()) flag.pause(60);
            firstSawCancel = true;
            return AntigravityFocusOutcome::timedOut;
        }
        return AntigravityFocusOutcome::selected;
    };
    auto focus = rig.make();
    auto notAConversation = sessionOf(AgentKind::antigravity);
    focus->focusSession(notAConversation);
    auto first = sessionOf(AgentKind::antigravity);
    first.id = firstID;
    focus->focusSession(first);
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return !routes.empty(); });
    }
    auto second = first;
    second.id = secondID;
    focus->focusSession(second);
    ASSERT_TRUE(rig.waitForLines(4));
    EXPECT_TRUE(firstSawCancel);
    EXPECT_EQ(routes, (std::vector<std::string>{"/c/" + firstID, "/c/" + secondID}));
    auto lines = rig.lines();
    EXPECT_EQ(lines[0], "tap antigravity/local/s1: link none (-) -> no link; activate com.google.antigravity activated");
    EXPECT_EQ(lines.back(), "tap antigravity/local/" + secondID + ": antigravity route /c/" + secondID + " -> selected");
    for (const auto& line : lines) EXPECT_EQ(line.find("-> timedOut"), std::string::npos) << line;
}

TEST(SessionFocus, KeyInputCancelsRowSearchesAndStampsTheInputTime) {
    FocusRig rig;
    auto focus = rig.make();
    auto zcode = focus->zcodeFocusWorker().start(5, [](ZCodeFocusBudget&) {});
    auto kimi = focus->kimiFocusWorker().start(5, [](ZCodeFocusBudget&) {});
    focus->noteKeyInput();
    EXPECT_TRUE(zcode->isCancelled());
    EXPECT_TRUE(kimi->isCancelled());
    EXPECT_EQ(rig.inputStamps, 1);
}

}  // namespace
}  // namespace vazadar
