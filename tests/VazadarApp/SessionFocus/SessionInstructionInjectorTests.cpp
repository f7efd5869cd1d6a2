#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/SessionFocus/SessionInstructionInjector.hpp"
#include "tests/VazadarApp/SessionFocus/FakeAccessibility.hpp"
#include "tests/VazadarApp/SessionFocus/SecondsClock.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using testing::FakeAccessibility;
using Classes = std::vector<std::string>;
using Result = SessionInstructionInjector::Result;

Result refusedWith(std::string code) { return std::unexpected(AwayInstructionRefusal::injectionFailed(std::move(code))); }
Result moved() { return std::unexpected(AwayInstructionRefusal::sessionMoved()); }

// Records which path an instruction took.
struct Paths {
    std::vector<std::string> taken;
    std::optional<std::string> codexID;
    TerminalInstructionOutcome terminal = TerminalInstructionOutcome::delivered;
    std::optional<int32_t> appPID = 77;

    SessionInstructionInjector injector() {
        SessionInstructionInjector::Dependencies deps;
        deps.runningAppPID = [this](const std::string& bundle) {
            taken.push_back("pid " + bundle);
            return appPID;
        };
        deps.zcodeTaskTitle = [](const std::string&) { return std::optional<std::string>("zt"); };
        deps.kimiSessionTitle = [](const std::string&) { return std::optional<std::string>("kt"); };
        deps.sendTerminal = [this](const std::string&, const SessionSnapshot& s) {
            taken.push_back("terminal");
            codexID = s.agent == AgentKind::codex ? std::optional(s.id) : std::nullopt;
            return terminal;
        };
        deps.injectZCode = [this](int32_t, const SessionSnapshot&, const std::optional<std::string>& title,
                                  const std::string&) -> Result {
            taken.push_back("zcode " + title.value_or("-"));
            return {};
        };
        deps.injectKimi = [this](int32_t, const SessionSnapshot&, const std::optional<std::string>& title,
                                 const std::string&) -> Result {
            taken.push_back("kimi " + title.value_or("-"));
            return {};
        };
        deps.injectAntigravity = [this](int32_t, const SessionSnapshot&, const std::string&) -> Result {
            taken.push_back("antigravity");
            return {};
        };
        return SessionInstructionInjector(deps);
    }
};

SessionSnapshot sessionOf(AgentKind agent, SessionActivity activity = SessionActivity::idle,
                          std::string host = "local") {
    return testing::session("s1", 0, activity, std::move(host), std::move(agent));
}

TEST(SessionInstructionInjector, RefusesBadTextAndSessionsThatAreNotIdleHere) {
    auto invalid = std::unexpected(AwayInstructionRefusal::invalidPayload("forbidden control character in instruction"));
    struct Case {
        std::string name;
        std::string text;
        SessionSnapshot session;
        Result expected;
    };
    const std::vector<Case> cases{
        {"carriage return", "run\r", sessionOf(AgentKind::claudeCode), invalid},
        {"escape", "a\x1b[1m", sessionOf(AgentKind::claudeCode), invalid},
        {"C1 control", "a\xc2\x85", sessionOf(AgentKind::claudeCode), invalid},
        {"only blanks", "  \n \n", sessionOf(AgentKind::claudeCode), invalid},
        {"tabs and line feeds", "a\tb\nc", sessionOf(AgentKind::claudeCode), Result{}},
        {"remote host", "go", sessionOf(AgentKind::claudeCode, SessionActivity::idle, "box"), moved()},
        {"thinking", "go", sessionOf(AgentKind::claudeCode, SessionActivity::thinking), moved()},
        {"starting", "go", sessionOf(AgentKind::claudeCode, SessionActivity::starting), moved()},
        {"offline", "go", sessionOf(AgentKind::claudeCode, SessionActivity::offline), moved()},
        {"waiting", "go", sessionOf(AgentKind::claudeCode, SessionActivity::waitingPermission), moved()},
        {"done", "go", sessionOf(AgentKind::claudeCode, SessionActivity::done), Result{}},
        {"error", "go", sessionOf(AgentKind::claudeCode, SessionActivity::error), Result{}},
    };
    for (const auto& c : cases) {
        Paths paths;
        EXPECT_EQ(paths.injector().inject(c.text, c.session), c.expected) << c.name;
        if (!c.expected) {
            EXPECT_TRUE(paths.taken.empty()) << c.name;
        }
    }
    EXPECT_EQ(AwayInstructionRefusal::invalidPayload("x").wireName(), "invalid_payload");
    EXPECT_EQ(AwayInstructionRefusal::sessionMoved().wireName(), "session_moved");
    EXPECT_EQ(AwayInstructionRefusal::injectionFailed("composer_not_empty").wireName(), "composer_not_empty");
}

TEST(SessionInstructionInjector, ChoosesTheTerminalOrTheDesktopApp) {
    struct Case {
        std::string name;
        AgentKind agent;
        bool inCmux;
        TerminalInstructionOutcome terminal;
        std::optional<int32_t> appPID;
        Result expected;
        std::vector<std::string> taken;
    };
    using T = TerminalInstructionOutcome;
    const std::vector<Case> cases{
        {"claude delivered", AgentKind::claudeCode, true, T::delivered, 77, Result{}, {"terminal"}},
        {"codex delivered", AgentKind::codex, false, T::delivered, 77, Result{}, {"terminal"}},
        {"terminal not found", AgentKind::codex, false, T::notFound, 77, moved(), {"terminal"}},
        {"denied", AgentKind::claudeCode, false, T::denied, 77, refusedWith("automation_denied"), {"terminal"}},
        {"failed", AgentKind::claudeCode, false, T::failed, 77, refusedWith("terminal_send_failed"), {"terminal"}},
        {"claude unsupported", AgentKind::claudeCode, false, T::unsupported, 77,
         refusedWith("terminal_unsupported"), {"terminal"}},
        {"codex unsupported", AgentKind::codex, false, T::unsupported, 77, refusedWith("unsupported_agent"),
         {"terminal"}},
        {"zcode in cmux falls to the app", AgentKind::zcode, true, T::unsupported, 77, Result{},
         {"terminal", "pid dev.zcode.app", "zcode zt"}},
        {"zcode app", AgentKind::zcode, false, T::delivered, 77, Result{}, {"pid dev.zcode.app", "zcode zt"}},
        {"zcode not running", AgentKind::zcode, false, T::delivered, std::nullopt, refusedWith("zcode_not_running"),
         {"pid dev.zcode.app"}},
        {"kimi app", AgentKind::kimiCode, false, T::delivered, 77, Result{},
         {"pid com.kimi.code.desktop", "kimi kt"}},
        {"kimi not running", AgentKind::kimiCode, false, T::delivered, std::nullopt,
         refusedWith("kimi_not_running"), {"pid com.kimi.code.desktop"}},
        {"antigravity app", AgentKind::antigravity, false, T::delivered, 77, Result{},
         {"pid com.google.antigravity", "antigravity"}},
        {"antigravity not running", AgentKind::antigravity, false, T::delivered, std::nullopt,
         refusedWith("antigravity_not_running"), {"pid com.google.antigravity"}},
        {"outside adapter", AgentKind("com.example.agent"), false, T::delivered, 77,
         refusedWith("unsupported_agent"), {}},
    };
    for (const auto& c : cases) {
        Paths paths;
        paths.terminal = c.terminal;
        paths.appPID = c.appPID;
        auto session = sessionOf(c.agent);
        if (c.inCmux) {
            session.cmuxWorkspaceID = "W";
            session.cmuxPanelID = "P";
        }
        EXPECT_EQ(paths.injector().inject("go", session), c.expected) << c.name;
        EXPECT_EQ(paths.taken, c.taken) << c.name;
    }
}

TEST(SessionInstructionInjector, OnlyCodexPassesItsSessionIDToTheTerminal) {
    struct Recorder final : TerminalInstructionDelivering {
        std::optional<std::string> codexID;
        TerminalInstructionOutcome send(const std::string&, std::optional<int32_t>,
                                        const std::optional<std::string>& codexSessionID,
                                        const std::optional<std::string>&,
                                        const std::optional<std::string>&) override {
            codexID = codexSessionID;
            return TerminalInstructionOutcome::delivered;
        }
    };
    auto recorder = std::make_shared<Recorder>();
    auto deps = SessionInstructionInjector::standardDependencies(std::make_shared<FakeAccessibility>(), recorder,
                                                                 RunningApplications(RunningApplications::NameTable{}), {}, {});
    SessionInstructionInjector injector(deps);
    EXPECT_TRUE(injector.inject("go", sessionOf(AgentKind::codex)));
    EXPECT_EQ(recorder->codexID, "s1");
    auto claude = sessionOf(AgentKind::claudeCode);
    claude.cmuxWorkspaceID = "W";
    claude.cmuxPanelID = "P";
    EXPECT_TRUE(injector.inject("go", claude));
    EXPECT_EQ(recorder->codexID, std::nullopt);
}

// An agent app window: a sidebar, a chat area with composers and buttons.
struct DesktopApp {
    std::shared_ptr<FakeAccessibility> app = std::make_shared<FakeAccessibility>();
    testing::SecondsClock clock;
    int window = app->add(0, {.role = "AXWindow"});
    int chat = app->add(window, {.role = "AXGroup"});

    Result type(bool preferProseMirror, bool readsDOMClasses = true) {
        ZCodeAccessibilityTree tree(app, readsDOMClasses);
        auto budget = ZCodeFocusBudget::startingNow(1.5, clock.reader());
        return SessionInstructionInjector::typeIntoComposer(app->pid, "do it", tree, *budget, preferProseMirror);
    }
};

TEST(SessionInstructionInjector, TypesIntoTheComposerAndPressesSend) {
    struct Case {
        std::string name;
        std::function<std::pair<int, int>(DesktopApp&)> build;  // composer and button expected
        bool preferProseMirror;
        Result expected;
    };
    auto plainThenProse = [](DesktopApp& d) {
        int plain = d.app->add(d.chat, {.role = "AXTextArea", .value = ""});
        int prose = d.app->add(d.chat, {.role = "AXTextArea", .value = "", .domClasses = Classes{"ProseMirror"}});
        int send = d.app->addPressable(d.chat, {.role = "AXButton", .title = "Send"});
        return std::pair{plain, prose * 1000 + send};
    };
    const std::vector<Case> cases{
        {"sibling send button",
         [](DesktopApp& d) {
             d.app->addPressable(d.window, {.role = "AXButton", .title = "Send feedback"});
             int c = d.app->add(d.chat, {.role = "AXTextArea", .value = ""});
             int b = d.app->addPressable(d.chat, {.role = "AXButton", .identifier = "composer-submit"});
             return std::pair{c, b};
         },
         false, Result{}},
        {"send button labelled in Chinese",
         [](DesktopApp& d) {
             int c = d.app->add(d.chat, {.role = "AXTextArea", .value = ""});
             int other = d.app->add(d.window, {.role = "AXGroup"});
             int b = d.app->addPressable(other, {.role = "AXButton", .description = "发送"});
             return std::pair{c, b};
         },
         false, Result{}},
        {"the only sibling button",
         [](DesktopApp& d) {
             int c = d.app->add(d.chat, {.role = "AXTextArea", .value = ""});
             int b = d.app->addPressable(d.chat, {.role = "AXButton", .title = "↑"});
             return std::pair{c, b};
         },
         false, Result{}},
        {"two unnamed siblings",
         [](DesktopApp& d) {
             d.app->add(d.chat, {.role = "AXTextArea", .value = ""});
             d.app->addPressable(d.chat, {.role = "AXButton", .title = "↑"});
             d.app->addPressable(d.chat, {.role = "AXButton", .title = "+"});
             return std::pair{-1, -1};
         },
         false, refusedWith("send_button_not_found")},
        {"no composer", [](DesktopApp&) { return std::pair{-1, -1}; }, false, refusedWith("composer_not_found")},
        {"composer holding a draft",
         [](DesktopApp& d) {
             d.app->add(d.chat, {.role = "AXTextArea", .value = " half "});
             d.app->addPressable(d.chat, {.role = "AXButton", .title = "Send"});
             return std::pair{-1, -1};
         },
         false, refusedWith("composer_not_empty")},
        {"composer and button only in skipped places",
         [](DesktopApp& d) {
             int sidebar = d.app->add(d.window, {.role = "AXGroup", .identifier = "Left-SideBar"});
             d.app->add(sidebar, {.role = "AXTextArea", .value = ""});
             int source = d.app->add(d.window, {.role = "AXGroup", .subrole = "AXSourceList"});
             d.app->add(source, {.role = "AXTextArea", .value = ""});
             int bar = d.app->add(0, {.role = "AXMenuBar"});
             d.app->add(bar, {.role = "AXTextArea", .value = ""});
             return std::pair{-1, -1};
         },
         false, refusedWith("composer_not_found")},
        {"a send button only in the sidebar",
         [](DesktopApp& d) {
             d.app->add(d.chat, {.role = "AXTextArea", .value = ""});
             d.app->add(d.chat, {.role = "AXStaticText"});
             int sidebar = d.app->add(d.window, {.role = "AXOutline", .identifier = "sidebar"});
             d.app->addPressable(sidebar, {.role = "AXButton", .title = "Send"});
             return std::pair{-1, -1};
         },
         false, refusedWith("send_button_not_found")},
        {"first text area without preference",
         [&](DesktopApp& d) {
             auto [plain, packed] = plainThenProse(d);
             return std::pair{plain, packed % 1000};
         },
         false, Result{}},
        {"ProseMirror preferred",
         [&](DesktopApp& d) {
             auto [plain, packed] = plainThenProse(d);
             return std::pair{packed / 1000, packed % 1000};
         },
         true, Result{}},
        {"unpressable send button",
         [](DesktopApp& d) {
             d.app->add(d.chat, {.role = "AXTextArea", .value = ""});
             d.app->add(d.chat, {.role = "AXButton", .title = "Send"});
             return std::pair{-1, -1};
         },
         false, refusedWith("send_button_not_found")},
    };
    for (const auto& c : cases) {
        DesktopApp d;
        auto [composer, button] = c.build(d);
        EXPECT_EQ(d.type(c.preferProseMirror), c.expected) << c.name;
        if (c.expected) {
            EXPECT_EQ(d.app->values(), (std::map<int, std::string>{{composer, "do it"}})) << c.name;
            EXPECT_EQ(d.app->pressed(), std::vector<int>{button}) << c.name;
        } else {
            EXPECT_TRUE(d.app->values().empty()) << c.name;
            EXPECT_TRUE(d.app->pressed().empty()) << c.name;
        }
    }
    DesktopApp untrusted;
    untrusted.app->trusted = false;
    EXPECT_EQ(untrusted.type(false), refusedWith("accessibility_not_trusted"));
}

TEST(SessionInstructionInjector, DesktopPathsSelectTheSessionFirst) {
    // ZCode: the task row, then the composer.
    {
        auto app = std::make_shared<FakeAccessibility>();
        int window = app->add(0, {.role = "AXWindow"});
        int sidebar = app->add(window, {.role = "AXOutline", .identifier = "sidebar"});
        int row = app->addPressable(sidebar, {.role = "AXRow", .identifier = "task:s1"});
        app->add(row, {.role = "AXStaticText", .value = "Fix"});
        int chat = app->add(window, {.role = "AXGroup"});
        int composer = app->add(chat, {.role = "AXTextArea", .value = ""});
        int send = app->addPressable(chat, {.role = "AXButton", .title = "Send"});
        auto session = sessionOf(AgentKind::zcode);
        session.id = "sess_1";
        app->node(row).attributes.identifier = "task:sess_1";
        EXPECT_EQ(SessionInstructionInjector::injectIntoZCode(*app, app->pid, session, std::nullopt, "go", {}),
                  Result{});
        EXPECT_EQ(app->pressed(), (std::vector<int>{row, send}));
        EXPECT_EQ(app->values(), (std::map<int, std::string>{{composer, "go"}}));
        session.id = "sess_2";
        session.title = "Nothing like it";
        EXPECT_EQ(SessionInstructionInjector::injectIntoZCode(*app, app->pid, session, std::nullopt, "go", {}),
                  moved());
    }
    // Kimi Code: the sidebar row, the composer probe, then typing into the ProseMirror composer.
    struct Case {
        std::string name;
        std::string composerValue;
        std::string rowTitle;
        Result expected;
    };
    for (const auto& c : std::vector<Case>{{"typed", "", "Fix", Result{}},
                                           {"draft", "wip", "Fix", refusedWith("composer_not_empty")},
                                           {"row gone", "", "Other", moved()}}) {
        auto app = std::make_shared<FakeAccessibility>();
        int window = app->add(0, {.role = "AXWindow"});
        int sessions = app->add(window, {.role = "AXGroup", .domClasses = Classes{"sessions"}});
        int row = app->addPressable(sessions, {.role = "AXGroup", .domClasses = Classes{"se"}});
        app->add(row, {.role = "AXStaticText", .value = c.rowTitle});
        int chat = app->add(window, {.role = "AXGroup"});
        app->add(chat, {.role = "AXTextArea", .value = ""});
        int prose = app->add(chat, {.role = "AXTextArea", .value = c.composerValue,
                                    .domClasses = Classes{"ProseMirror"}});
        int send = app->addPressable(chat, {.role = "AXButton", .title = "Send"});
        auto session = sessionOf(AgentKind::kimiCode);
        EXPECT_EQ(SessionInstructionInjector::injectIntoKimi(*app, app->pid, session, std::string("Fix"), "go", {}),
                  c.expected)
            << c.name;
        if (c.expected) {
            EXPECT_EQ(app->pressed(), (std::vector<int>{row, send})) << c.name;
            EXPECT_EQ(app->values(), (std::map<int, std::string>{{prose, "go"}})) << c.name;
        } else {
            EXPECT_TRUE(app->values().empty()) << c.name;
        }
    }
}

}  // namespace
}  // namespace vazadar
