#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/SessionFocus/ZCodeAccessibilityTree.hpp"
#include "tests/VazadarApp/SessionFocus/FakeAccessibility.hpp"
#include "tests/VazadarApp/SessionFocus/SecondsClock.hpp"

namespace vazadar {
namespace {

using testing::FakeAccessibility;
using testing::SecondsClock;

struct TreeRig {
    std::shared_ptr<FakeAccessibility> app = std::make_shared<FakeAccessibility>();
    SecondsClock clock;
    std::shared_ptr<ZCodeFocusBudget> budget = ZCodeFocusBudget::startingNow(1.0, clock.reader());
};

TEST(ZCodeAccessibilityTree, AnElementReachedTwiceKeepsItsIdAndTheTableDoesNotGrow) {
    TreeRig rig;
    ZCodeAccessibilityTree tree(rig.app, false);
    auto root = tree.root(rig.app->pid, *rig.budget);
    ASSERT_TRUE(root);
    int shared = rig.app->add(0, {.role = "AXGroup"});
    int other = rig.app->add(0, {.role = "AXGroup"});
    rig.app->node(other).children.push_back(shared);
    auto first = tree.children(*root, *rig.budget);
    ASSERT_TRUE(first);
    auto countAfterFirst = tree.count();
    auto second = tree.children(first->at(1), *rig.budget);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->at(0), first->at(0));
    EXPECT_EQ(tree.count(), countAfterFirst);
    EXPECT_EQ(tree.index(FakeAccessibility::idOf(shared)), first->at(0));
}

TEST(ZCodeAccessibilityTree, ChildListsUpToTheLimitAreReadAndLongerOnesAreNot) {
    struct Case {
        int children;
        bool childReadFails;
        std::optional<size_t> expected;
    };
    for (auto c : {Case{128, false, 128}, Case{129, false, std::nullopt}, Case{0, false, 0},
                   Case{3, true, std::nullopt}}) {
        TreeRig rig;
        for (int i = 0; i < c.children; ++i) rig.app->add(0, {.role = "AXStaticText"});
        rig.app->node(0).childReadFails = c.childReadFails;
        ZCodeAccessibilityTree tree(rig.app, false);
        auto root = tree.root(rig.app->pid, *rig.budget);
        auto kids = tree.children(*root, *rig.budget);
        if (c.expected) {
            ASSERT_TRUE(kids) << c.children;
            EXPECT_EQ(kids->size(), *c.expected);
        } else {
            EXPECT_FALSE(kids) << c.children;
        }
    }
}

TEST(ZCodeAccessibilityTree, SummaryFollowsRoleActionsAndDOMClassReading) {
    struct Case {
        std::string name;
        AccessibleAttributes attributes;
        std::vector<std::string> actions;
        bool readsDOMClasses;
        std::optional<ZCodeAXInfo> expected;
    };
    const std::vector<Case> cases{
        {"no role", {.title = "Hello", .value = "x"}, {}, false, std::nullopt},
        {"button without press", {.role = "AXButton", .title = "Go"}, {"AXShowMenu"}, false,
         ZCodeAXInfo{.role = "AXButton", .labels = {"Go"}}},
        {"pressable button", {.role = "AXButton", .title = "Go"}, {"AXPress"}, false,
         ZCodeAXInfo{.role = "AXButton", .labels = {"Go"}, .pressable = true}},
        {"link offering press", {.role = "AXLink", .title = "Docs"}, {"AXPress"}, false,
         ZCodeAXInfo{.role = "AXLink", .labels = {"Docs"}}},
        {"text area without DOM classes",
         {.role = "AXTextArea", .value = "draft", .domClasses = std::vector<std::string>{"ProseMirror"}}, {}, false,
         ZCodeAXInfo{.role = "AXTextArea", .labels = {"draft"}, .value = "draft"}},
        {"static text without DOM classes", {.role = "AXStaticText", .title = "", .value = "Title"}, {}, false,
         ZCodeAXInfo{.role = "AXStaticText", .labels = {"", "Title"}}},
        {"static text with DOM classes",
         {.role = "AXStaticText", .subrole = "x", .identifier = "id-1", .value = "Title",
          .domClasses = std::vector<std::string>{"se", "on"}},
         {}, true,
         ZCodeAXInfo{.role = "AXStaticText", .subrole = "x", .identifier = "id-1", .labels = {"Title"},
                     .domClasses = {"se", "on"}, .value = "Title"}},
    };
    for (const auto& c : cases) {
        TreeRig rig;
        int node = rig.app->add(0, c.attributes, c.actions);
        ZCodeAccessibilityTree tree(rig.app, c.readsDOMClasses);
        auto id = tree.index(FakeAccessibility::idOf(node));
        EXPECT_EQ(tree.info(id, *rig.budget), c.expected) << c.name;
    }
}

TEST(ZCodeAccessibilityTree, ABudgetThatRunsOutDuringACallEndsEveryLaterAccess) {
    TreeRig rig;
    int a = rig.app->add(0, {.role = "AXGroup"});
    rig.app->add(a, {.role = "AXGroup"});
    ZCodeAccessibilityTree tree(rig.app, false);
    auto root = tree.root(rig.app->pid, *rig.budget);
    auto kids = tree.children(*root, *rig.budget);
    ASSERT_TRUE(kids);
    // The next call uses up the rest of the budget while it runs.
    rig.app->onCall = [&](int) { rig.clock.advance(2.0); };
    EXPECT_TRUE(tree.info(kids->at(0), *rig.budget));
    rig.app->onCall = nullptr;
    auto callsBefore = rig.app->calls();
    EXPECT_FALSE(tree.info(kids->at(0), *rig.budget));
    EXPECT_FALSE(tree.children(kids->at(0), *rig.budget));
    EXPECT_FALSE(tree.press(kids->at(0), *rig.budget));
    EXPECT_FALSE(tree.element(kids->at(0), *rig.budget));
    EXPECT_EQ(rig.app->calls(), callsBefore);
}

TEST(ZCodeAccessibilityTree, EachCallWaitsAtMostTheTimeLeft) {
    TreeRig rig;
    rig.clock.advance(0.75);
    ZCodeAccessibilityTree tree(rig.app, false);
    auto root = tree.root(rig.app->pid, *rig.budget);
    auto resolved = tree.element(*root, *rig.budget);
    ASSERT_TRUE(resolved);
    EXPECT_DOUBLE_EQ(resolved->timeout, 0.25);
    EXPECT_FALSE(tree.element(*root + 10, *rig.budget));
}

}  // namespace
}  // namespace vazadar
