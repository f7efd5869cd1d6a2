#include "Vazadar/VazadarUI/Popover/PopoverMenu.hpp"

#include <gtest/gtest.h>

#include <QMenu>

#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

TEST(PopoverMenuTest, AgentTextShowsLiterallyAndShortcutsUseControl) {
    testing::qtTestApplication();
    PopoverMenuContents contents{.model = {}, .actions = PopoverActions::inert(), .update = {}};
    contents.model.problem = "Save & quit <b>now</b> &x";
    QMenu menu;
    PopoverMenu::fill(menu, contents);
    const auto actions = menu.actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Save && quit <b>now</b> &&x"));
    EXPECT_FALSE(actions[0]->isEnabled());
    // What the menu draws: mnemonics removed, markup left alone.
    EXPECT_EQ(QAction(actions[0]->text()).iconText(), QStringLiteral("Save & quit <b>now</b> &x"));
    QStringList shortcuts;
    for (auto* action : actions)
        if (!action->shortcut().isEmpty()) shortcuts << action->shortcut().toString(QKeySequence::PortableText);
    EXPECT_EQ(shortcuts, (QStringList{"Ctrl+,", "Ctrl+Q"}));

    // Filling again replaces the items.
    contents.model.problem.reset();
    PopoverMenu::fill(menu, contents);
    EXPECT_EQ(menu.actions().front()->text(), QString::fromUtf8("Send Feedback…"));
}

TEST(PopoverMenuTest, TriggeringAnItemRunsItsClosure) {
    testing::qtTestApplication();
    int quits = 0;
    PopoverMenuContents contents{.model = {}, .actions = PopoverActions::inert(), .update = {}};
    contents.actions.quit = [&] { ++quits; };
    QMenu menu;
    PopoverMenu::fill(menu, contents);
    menu.actions().back()->trigger();
    EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace vazadar
