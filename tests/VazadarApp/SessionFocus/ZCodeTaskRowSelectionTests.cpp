#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/SessionFocus/ZCodeTaskRowSelection.hpp"
#include "tests/VazadarApp/SessionFocus/FakeAccessibility.hpp"
#include "tests/VazadarApp/SessionFocus/SecondsClock.hpp"

namespace vazadar {
namespace {

using testing::FakeAccessibility;

constexpr std::string_view task = "sess_abc";

// A ZCode window: a sidebar container holding task rows, each a pressable row with a title
// text, an identifier node and a close button.
struct ZCodeApp {
    std::shared_ptr<FakeAccessibility> app = std::make_shared<FakeAccessibility>();
    testing::SecondsClock clock;
    int window = app->add(0, {.role = "AXWindow", .title = "ZCode"});
    int sidebar = app->add(window, {.role = "AXOutline", .identifier = "main-sidebar"});

    int row(std::string title, std::string identifier = {}, int parent = -1) {
        int r = app->addPressable(parent < 0 ? sidebar : parent, {.role = "AXRow", .identifier = identifier});
        app->add(r, {.role = "AXStaticText", .value = std::move(title)});
        app->addPressable(r, {.role = "AXButton", .title = "Close"});
        return r;
    }

    bool select(std::optional<std::string> title, double seconds = 0.5) {
        ZCodeAccessibilityTree tree(app, false);
        auto budget = ZCodeFocusBudget::startingNow(seconds, clock.reader());
        return selectZCodeTaskRow(app->pid, std::string(task), title, tree, *budget);
    }
};

TEST(ZCodeTaskID, NormalisationDropsOnePrefixAndNeedsASessionID) {
    struct Case {
        std::string_view text;
        std::optional<std::string> expected;
    };
    for (auto c : {Case{"task:sess_1", "sess_1"}, Case{"task-sess_1", "sess_1"}, Case{"task/sess_1", "sess_1"},
                   Case{"sess_1", "sess_1"}, Case{"task:other", std::nullopt}, Case{"task:task:sess_1", std::nullopt},
                   Case{"", std::nullopt}, Case{"TASK:sess_1", std::nullopt}}) {
        EXPECT_EQ(normalizedZCodeTaskID(c.text), c.expected) << c.text;
    }
}

TEST(ZCodeTaskRowSelection, ChoosesTheRowByIdThenByTitle) {
    struct Case {
        std::string name;
        std::function<int(ZCodeApp&)> build;  // the row that must be pressed, or -1
        std::optional<std::string> title;
    };
    const std::vector<Case> cases{
        {"identifier with prefix", [](ZCodeApp& z) { z.row("Other"); return z.row("Fix", "task:sess_abc"); }, "Fix"},
        {"two rows carrying the id",
         [](ZCodeApp& z) {
             z.row("A", "task:sess_abc");
             z.row("B", "task-sess_abc");
             return -1;
         },
         std::nullopt},
        {"a row carrying two tasks",
         [](ZCodeApp& z) {
             int r = z.row("A", "task:sess_abc");
             z.app->add(r, {.role = "AXGroup", .identifier = "sess_zzz"});
             return -1;
         },
         std::nullopt},
        {"title with spaces and a line break",
         [](ZCodeApp& z) {
             z.row("Other");
             return z.row("  Fix the build\n");
         },
         "Fix the build"},
        {"two rows showing the title", [](ZCodeApp& z) { z.row("Fix"); z.row("Fix"); return -1; }, "Fix"},
        {"title row carrying another task", [](ZCodeApp& z) { z.row("Fix", "sess_other"); return -1; }, "Fix"},
        {"title only inside a button",
         [](ZCodeApp& z) {
             int r = z.app->addPressable(z.sidebar, {.role = "AXRow"});
             z.app->addPressable(r, {.role = "AXButton", .title = "Fix"});
             return -1;
         },
         "Fix"},
        {"blank title is no title", [](ZCodeApp& z) { z.row(" "); return -1; }, " \n"},
        {"group labelled sidebar",
         [](ZCodeApp& z) {
             int g = z.app->add(z.window, {.role = "AXGroup", .description = "SideBar"});
             return z.row("Fix", {}, g);
         },
         "Fix"},
        {"group whose label only mentions sidebar",
         [](ZCodeApp& z) {
             int g = z.app->add(z.window, {.role = "AXGroup", .description = "the sidebar"});
             z.row("Fix", {}, g);
             z.app->node(z.sidebar).attributes.identifier = "list";
             return -1;
         },
         "Fix"},
        {"source list subrole",
         [](ZCodeApp& z) {
             int g = z.app->add(z.window, {.role = "AXScrollArea", .subrole = "AXSourceList"});
             z.app->node(z.sidebar).attributes.identifier = "list";
             return z.row("Fix", {}, g);
         },
         "Fix"},
        {"nested pressable button is no candidate",
         [](ZCodeApp& z) {
             int r = z.app->add(z.sidebar, {.role = "AXRow"});
             z.app->add(r, {.role = "AXStaticText", .value = "Fix"});
             z.app->addPressable(r, {.role = "AXButton", .title = "Fix"});
             return -1;
         },
         "Fix"},
        {"rows outside the sidebar",
         [](ZCodeApp& z) {
             z.row("Fix", "sess_abc", z.window);
             return -1;
         },
         "Fix"},
    };
    for (const auto& c : cases) {
        ZCodeApp z;
        int expected = c.build(z);
        bool pressed = z.select(c.title);
        EXPECT_EQ(pressed, expected >= 0) << c.name;
        EXPECT_EQ(z.app->pressed(), expected >= 0 ? std::vector<int>{expected} : std::vector<int>{}) << c.name;
    }
}

TEST(ZCodeTaskRowSelection, WalkLimitsEndTheSelectionEvenWhenTheRowExists) {
    {
        ZCodeApp z;
        z.row("Fix", "sess_abc");
        int parent = z.window;
        for (int depth = 0; depth < 32; ++depth) parent = z.app->add(parent, {.role = "AXGroup"});
        EXPECT_FALSE(z.select("Fix")) << "depth 32";
    }
    {
        ZCodeApp z;
        z.row("Fix", "sess_abc");
        for (int i = 0; i < 6; ++i) {
            int group = z.app->add(z.window, {.role = "AXGroup"});
            for (int j = 0; j < 100; ++j) z.app->add(group, {.role = "AXStaticText"});
        }
        EXPECT_FALSE(z.select("Fix")) << "more than 512 elements";
    }
    {
        ZCodeApp z;
        z.app->trusted = false;
        z.row("Fix", "sess_abc");
        EXPECT_FALSE(z.select("Fix"));
        EXPECT_EQ(z.app->calls(), 0) << "no element is read without trust";
    }
}

TEST(ZCodeTaskRowSelection, ARowThatChangesBeforeThePressIsNotPressed) {
    struct Case {
        std::string name;
        std::function<void(ZCodeApp&, int row)> change;
    };
    const std::vector<Case> cases{
        {"new child", [](ZCodeApp& z, int row) { z.app->add(row, {.role = "AXStaticText", .value = "new"}); }},
        {"changed label",
         [](ZCodeApp& z, int row) { z.app->node(z.app->node(row).children[0]).attributes.value = "Renamed"; }},
    };
    for (const auto& c : cases) {
        ZCodeApp z;
        int row = z.row("Fix", "sess_abc");
        z.row("Other");
        // The first walk makes four calls on the row (attributes, actions, count, children); the
        // fifth is the third walk's fresh read.
        int rowReads = 0;
        bool changed = false;
        z.app->onCall = [&](int index) {
            if (index == row && ++rowReads == 5 && !changed) {
                changed = true;
                c.change(z, row);
            }
        };
        EXPECT_FALSE(z.select("Fix")) << c.name;
        EXPECT_TRUE(changed) << c.name;
        EXPECT_TRUE(z.app->pressed().empty()) << c.name;
    }
}

TEST(ZCodeTaskRowSelection, ABudgetThatRunsOutStopsBeforeThePress) {
    ZCodeApp z;
    z.row("Fix", "sess_abc");
    z.app->onCall = [&](int) { z.clock.advance(0.01); };
    EXPECT_FALSE(z.select("Fix", 0.05));
    EXPECT_TRUE(z.app->pressed().empty());
}

}  // namespace
}  // namespace vazadar
