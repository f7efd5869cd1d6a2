#include "Vazadar/VazadarUI/Popover/PopoverPermissionRow.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarUI/Kit/ConsoleButton.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverSquareMenu.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

TEST(PopoverSquareMenuTest, ItemsFollowTheKeyContent) {
    testing::qtTestApplication();
    auto waiting = testing::session("w", 0, SessionActivity::waitingPermission);
    auto pinnedQuestion = testing::session("q", 1, SessionActivity::waitingQuestion);
    pinnedQuestion.isPinned = true;
    const auto thinking = testing::session("t", 2, SessionActivity::thinking);
    struct Case {
        const char* name;
        KeyContent content;
        std::vector<QString> titles;
        std::optional<bool> pinnedTo;  // what the first item pins to
    };
    const Case cases[] = {
        {"waiting", KeyContent::session(waiting), {"Keep on this key", QString::fromUtf8("Review request…")}, true},
        {"pinned question", KeyContent::session(pinnedQuestion), {"Unpin", QString::fromUtf8("Review request…")}, false},
        {"thinking", KeyContent::session(thinking), {"Keep on this key"}, true},
        {"empty", KeyContent{}, {}, std::nullopt},
        {"focus part", KeyContent::focus(waiting, FocusPart{}), {}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, bool>> pins;
        std::vector<std::string> reviews;
        auto actions = PopoverActions::inert();
        actions.setPinned = [&](const SessionSnapshot& s, bool pinned) { pins.emplace_back(s.id, pinned); };
        QMenu menu;
        PopoverSquareMenu::fill(menu, c.content, actions, [&](const SessionSnapshot& s) { reviews.push_back(s.id); });
        std::vector<QString> titles;
        for (auto* action : menu.actions()) titles.push_back(action->text());
        EXPECT_EQ(titles, c.titles) << c.name;
        if (!c.pinnedTo) continue;
        menu.actions().front()->trigger();
        ASSERT_EQ(pins.size(), 1u) << c.name;
        EXPECT_EQ(pins[0].second, *c.pinnedTo) << c.name;
        if (menu.actions().size() > 1) {
            menu.actions()[1]->trigger();
            EXPECT_EQ(reviews.size(), 1u) << c.name;
        }
    }
}

TEST(PopoverPermissionRowTest, ShowsTheMessageAsTextAndOpensItsPage) {
    testing::qtTestApplication();
    PopoverPermissionRow row;
    std::vector<std::string> opened;
    auto actions = PopoverActions::inert();
    actions.openSettingsURL = [&](const URL& url) { opened.push_back(url.absoluteString); };
    LivePermissionIssue issue{LivePermissionKind::accessibility, "<b>Bold</b> &amp; <img src=x>", "Open help",
                              URL::literal("https://vazadar.app/help/linux/accessibility")};
    row.apply(issue, actions);
    row.resize(360, 44);
    EXPECT_EQ(row.messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.messageLabel()->text(), QString("<b>Bold</b> &amp; <img src=x>"));
    EXPECT_EQ(row.button()->text(), QString("Open help"));
    QTest::mouseClick(row.button(), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{"https://vazadar.app/help/linux/accessibility"});

    QImage image(row.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor tint = image.pixelColor(row.width() / 2, 3);
    EXPECT_NEAR(tint.alphaF(), 0.12, 0.02) << "oxblood at 0.12 behind the row";
    EXPECT_GT(tint.red(), tint.green());
}

TEST(PopoverPermissionRowTest, ALongMessageIsCutAfterTwoLines) {
    testing::qtTestApplication();
    PopoverPermissionRow row;
    std::string message;
    for (int i = 0; i < 40; ++i) message += "Vazadar needs input monitoring to read the keypad. ";
    row.apply({LivePermissionKind::inputMonitoring, message, "Open help", URL::literal("https://vazadar.app/help")},
              PopoverActions::inert());
    row.resize(360, row.sizeHint().height());
    row.show();
    QLabel* label = row.messageLabel();
    const int line = label->fontMetrics().lineSpacing();
    EXPECT_GT(label->heightForWidth(label->width()), 2 * line) << "the whole message would take more lines";
    EXPECT_LE(label->height(), 2 * line);
    EXPECT_GT(label->height(), line) << "two lines, not one";
}

}  // namespace
}  // namespace vazadar
