#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/SessionFocus/KimiCodeSessionFocus.hpp"
#include "tests/VazadarApp/SessionFocus/FakeAccessibility.hpp"
#include "tests/VazadarApp/SessionFocus/SecondsClock.hpp"

namespace vazadar {
namespace {

using testing::FakeAccessibility;
using Outcome = KimiCodeSessionFocus::Outcome;
using Classes = std::vector<std::string>;

// A Kimi Code window: a View menu with a reload item, a web area with the sessions sidebar
// (workspace headers and session rows) and a composer.
struct KimiApp {
    std::shared_ptr<FakeAccessibility> app = std::make_shared<FakeAccessibility>();
    testing::SecondsClock clock;
    KimiReloadGate gate;
    std::vector<std::string> log;
    int window = app->add(0, {.role = "AXWindow", .title = "Kimi Code"});
    int menuBar = app->add(0, {.role = "AXMenuBar"});
    int viewItem = app->add(menuBar, {.role = "AXMenuBarItem", .title = "View"});
    int viewMenu = app->add(viewItem, {.role = "AXMenu"});
    int reloadItem = app->addPressable(viewMenu, {.role = "AXMenuItem", .title = "Reload Page"});
    int web = app->add(window, {.role = "AXGroup", .domClasses = Classes{"app"}});
    int sidebar = app->add(web, {.role = "AXGroup", .domClasses = Classes{"sessions"}});
    int composer = app->add(web, {.role = "AXTextArea", .value = "", .domClasses = Classes{"ProseMirror"}});

    int header(std::string name) {
        int h = app->add(sidebar, {.role = "AXGroup", .domClasses = Classes{"gh"}});
        app->add(h, {.role = "AXStaticText", .value = std::move(name)});
        return h;
    }
    int row(std::string title, bool on = false, int parent = -1) {
        Classes classes{"se"};
        if (on) classes.push_back("on");
        int r = app->addPressable(parent < 0 ? sidebar : parent, {.role = "AXGroup", .domClasses = classes});
        app->addPressable(r, {.role = "AXButton", .title = title});
        int inner = app->add(r, {.role = "AXGroup"});
        app->add(inner, {.role = "AXStaticText", .title = "", .value = std::move(title)});
        return r;
    }
    // Rows are groups in the web tree; pressing goes through the press action like any element.
    Outcome focus(std::optional<std::string> title, std::optional<std::string> workspace = {}, double seconds = 6) {
        ZCodeAccessibilityTree tree(app, true);
        auto budget = ZCodeFocusBudget::startingNow(seconds, clock.reader());
        return KimiCodeSessionFocus::focus(app->pid, title, workspace, tree, *budget);
    }
    KimiCodeSessionFocus::Environment environment(std::function<void()> onSleep = {}) {
        return {clock.reader(),
                [this, onSleep](double seconds) {
                    clock.advance(seconds);
                    if (onSleep) onSleep();
                },
                [this](std::string_view line) { log.emplace_back(line); }};
    }
    Outcome reload(const std::string& title, const std::string& workspace, std::function<void()> onSleep = {},
                   double settle = 3.0) {
        auto budget = ZCodeFocusBudget::startingNow(6.0, clock.reader());
        return KimiCodeSessionFocus::reloadPage({app->pid, title, workspace}, *budget, gate, "kimi-code/local/s1",
                                                settle, app, environment(std::move(onSleep)));
    }
    bool pressed(int node) const {
        auto all = app->pressed();
        return std::find(all.begin(), all.end(), node) != all.end();
    }
};

TEST(KimiCodeSessionFocus, OutcomeNamesRoundTrip) {
    for (auto name : {"selected", "alreadySelected", "noTitle", "notTrusted", "noSidebar", "notFound", "ambiguous",
                      "workspaceMissing", "changed", "failed", "timedOut"}) {
        auto outcome = KimiCodeSessionFocus::outcomeFromRawValue(name);
        ASSERT_TRUE(outcome) << name;
        EXPECT_EQ(KimiCodeSessionFocus::rawValue(*outcome), name);
    }
    EXPECT_FALSE(KimiCodeSessionFocus::outcomeFromRawValue("Selected"));
}

TEST(KimiCodeSessionFocus, FindsTheRowByTitleAndWorkspace) {
    struct Case {
        std::string name;
        std::function<int(KimiApp&)> build;  // the row that must be pressed, or -1
        std::optional<std::string> title;
        std::optional<std::string> workspace;
        Outcome expected;
    };
    auto twoWorkspaces = [](KimiApp& k) {
        k.header("alpha");
        k.row("Fix build");
        k.header("beta");
        return k.row("Fix build");
    };
    const std::vector<Case> cases{
        {"title of spaces", [](KimiApp& k) { k.row("Fix"); return -1; }, " \n ", {}, Outcome::noTitle},
        {"title normalised", [](KimiApp& k) { k.row("x"); return k.row("Fix the  build"); }, "Fix  the\nbuild", {},
         Outcome::selected},
        {"workspace picks the row", twoWorkspaces, "Fix build", "beta", Outcome::selected},
        {"no workspace, two rows", [&](KimiApp& k) { twoWorkspaces(k); return -1; }, "Fix build", {},
         Outcome::ambiguous},
        {"workspace naming neither", [&](KimiApp& k) { twoWorkspaces(k); return -1; }, "Fix build", "gamma",
         Outcome::ambiguous},
        {"already selected", [](KimiApp& k) { k.row("Fix", true); return -1; }, "Fix", {}, Outcome::alreadySelected},
        {"workspace present, row absent", [](KimiApp& k) { k.header("alpha"); k.row("Other"); return -1; }, "Fix",
         "alpha", Outcome::notFound},
        {"workspace missing", [](KimiApp& k) { k.header("alpha"); k.row("Other"); return -1; }, "Fix", "beta",
         Outcome::workspaceMissing},
        {"no headers", [](KimiApp& k) { k.row("Other"); return -1; }, "Fix", "beta", Outcome::notFound},
        {"composed and decomposed titles", [](KimiApp& k) { return k.row("Caf\u00e9"); }, "Cafe\u0301", {},
         Outcome::selected},
        {"no sidebar",
         [](KimiApp& k) {
             k.app->node(k.sidebar).attributes.domClasses = Classes{"list"};
             return -1;
         },
         "Fix", {}, Outcome::noSidebar},
        {"sidebar only under the menu bar",
         [](KimiApp& k) {
             k.app->node(k.sidebar).attributes.domClasses = Classes{"list"};
             k.app->add(k.menuBar, {.role = "AXGroup", .domClasses = Classes{"sessions"}});
             return -1;
         },
         "Fix", {}, Outcome::noSidebar},
        {"not trusted",
         [](KimiApp& k) {
             k.app->trusted = false;
             k.row("Fix");
             return -1;
         },
         "Fix", {}, Outcome::notTrusted},
        {"unreadable child list",
         [](KimiApp& k) {
             k.row("Fix");
             k.app->node(k.web).childReadFails = true;
             return -1;
         },
         "Fix", {}, Outcome::failed},
    };
    for (const auto& c : cases) {
        KimiApp k;
        int expected = c.build(k);
        EXPECT_EQ(k.focus(c.title, c.workspace), c.expected) << c.name;
        if (expected >= 0) {
            EXPECT_TRUE(k.pressed(expected)) << c.name;
        }
        if (c.expected != Outcome::selected) {
            EXPECT_TRUE(k.app->pressed().empty()) << c.name;
        }
    }
}

TEST(KimiCodeSessionFocus, ARowChangedBeforeThePressAndAnExpiredBudgetPressNothing) {
    {
        KimiApp k;
        int r = k.row("Fix");
        int rowCalls = 0;
        k.app->onCall = [&](int index) {
            // Four calls read the row in the search; the fifth is the verification's.
            if (index == r && ++rowCalls == 5) k.app->add(r, {.role = "AXStaticText", .value = "new"});
        };
        EXPECT_EQ(k.focus("Fix"), Outcome::changed);
        EXPECT_TRUE(k.app->pressed().empty());
    }
    {
        KimiApp k;
        k.row("Fix");
        k.app->onCall = [&](int) { k.clock.advance(0.1); };
        EXPECT_EQ(k.focus("Fix", {}, 0.5), Outcome::timedOut);
        EXPECT_TRUE(k.app->pressed().empty());
    }
}

TEST(KimiCodeSessionFocus, ComposerEmptinessAndTheReloadItem) {
    struct Case {
        std::string name;
        std::function<void(KimiApp&)> build;
        std::optional<bool> empty;
        bool reloadFound;
    };
    const std::vector<Case> cases{
        {"empty composer", [](KimiApp&) {}, true, true},
        {"draft", [](KimiApp& k) { k.app->node(k.composer).attributes.value = " draft "; }, false, true},
        {"no composer",
         [](KimiApp& k) { k.app->node(k.composer).attributes.domClasses = Classes{}; }, std::nullopt, true},
        {"composer inside the sessions list only",
         [](KimiApp& k) {
             k.app->node(k.composer).attributes.domClasses = Classes{};
             k.app->add(k.sidebar, {.role = "AXTextArea", .value = "", .domClasses = Classes{"ProseMirror"}});
         },
         std::nullopt, true},
        {"Chinese menu labels",
         [](KimiApp& k) {
             k.app->node(k.viewItem).attributes.title = "视图";
             k.app->node(k.reloadItem).attributes.title = "刷新";
         },
         true, true},
        {"two reload items",
         [](KimiApp& k) { k.app->addPressable(k.viewMenu, {.role = "AXMenuItem", .title = "Reload Page"}); }, true,
         false},
        {"menu bar inside the window",
         [](KimiApp& k) {
             auto& appChildren = k.app->node(0).children;
             appChildren.erase(std::find(appChildren.begin(), appChildren.end(), k.menuBar));
             k.app->node(k.window).children.push_back(k.menuBar);
         },
         true, true},
        {"label that only contains the word",
         [](KimiApp& k) { k.app->node(k.reloadItem).attributes.title = "Reload Page Now"; }, true, false},
    };
    for (const auto& c : cases) {
        KimiApp k;
        c.build(k);
        ZCodeAccessibilityTree tree(k.app, true);
        auto budget = ZCodeFocusBudget::startingNow(1.0, k.clock.reader());
        auto root = tree.root(k.app->pid, *budget);
        ASSERT_TRUE(root);
        EXPECT_EQ(KimiCodeSessionFocus::composerIsEmpty(*root, tree, *budget), c.empty) << c.name;
        auto item = KimiCodeSessionFocus::reloadMenuItem(*root, tree, *budget);
        EXPECT_EQ(item.has_value(), c.reloadFound) << c.name;
        if (item) {
            EXPECT_EQ(*item, tree.index(FakeAccessibility::idOf(k.reloadItem))) << c.name;
        }
    }
}

TEST(KimiCodeSessionFocus, AMissingWorkspaceReloadsThePageOnceAndRetries) {
    KimiApp k;
    k.header("alpha");
    int added = -1;
    auto outcome = k.reload("Fix", "beta", [&] {
        if (k.pressed(k.reloadItem) && added < 0) {
            k.header("beta");
            added = k.row("Fix");
        }
    });
    EXPECT_EQ(outcome, Outcome::selected);
    EXPECT_TRUE(k.pressed(added));
    EXPECT_EQ(k.log, std::vector<std::string>{"tap kimi-code/local/s1: kimi reload: View > Reload Page"});
    ASSERT_TRUE(k.gate.last());

    // Within 30 seconds the page is not reloaded again.
    KimiApp again;
    again.header("alpha");
    again.gate.note(again.clock.now() - 29.0);
    EXPECT_EQ(again.reload("Fix", "beta"), Outcome::workspaceMissing);
    EXPECT_FALSE(again.pressed(again.reloadItem));
    EXPECT_EQ(again.log, std::vector<std::string>{"tap kimi-code/local/s1: kimi reload skipped: rate limit"});
    again.clock.advance(1.0);
    again.log.clear();
    EXPECT_EQ(again.reload("Fix", "beta"), Outcome::workspaceMissing);
    EXPECT_TRUE(again.pressed(again.reloadItem));
}

TEST(KimiCodeSessionFocus, ReloadRefusalsLeaveTheGateAlone) {
    struct Case {
        std::string name;
        std::function<void(KimiApp&)> build;
        Outcome expected;
        std::string line;
        bool gateSet;
    };
    const std::vector<Case> cases{
        {"draft", [](KimiApp& k) { k.app->node(k.composer).attributes.value = "half a thought"; },
         Outcome::workspaceMissing, "kimi reload skipped: draft", false},
        {"no reload item", [](KimiApp& k) { k.app->node(k.reloadItem).attributes.title = "Reload"; },
         Outcome::workspaceMissing, "kimi reload skipped: no View > Reload Page", false},
        {"press fails", [](KimiApp& k) { k.app->node(k.reloadItem).actions.clear(); }, Outcome::failed,
         "kimi reload failed", true},
    };
    for (const auto& c : cases) {
        KimiApp k;
        k.header("alpha");
        c.build(k);
        EXPECT_EQ(k.reload("Fix", "beta"), c.expected) << c.name;
        EXPECT_EQ(k.log, std::vector<std::string>{"tap kimi-code/local/s1: " + c.line}) << c.name;
        EXPECT_EQ(k.gate.last().has_value(), c.gateSet) << c.name;
    }
}

TEST(KimiCodeSessionFocus, RetriesStopAtTheSettleTime) {
    KimiApp k;
    k.header("alpha");
    int sleeps = 0;
    EXPECT_EQ(k.reload("Fix", "beta", [&] { ++sleeps; }, 0.5), Outcome::workspaceMissing);
    EXPECT_EQ(sleeps, 4);  // 0.15 s apart, until 0.5 s after the press
    EXPECT_TRUE(k.pressed(k.reloadItem));
}

}  // namespace
}  // namespace vazadar
