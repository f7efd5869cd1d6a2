// The banner, the pad offload card, the footer and the backdrop.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Popover/FooterButton.hpp"
#include "Vazadar/VazadarUI/Popover/PadOffloadFooter.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverBackdrop.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverFooter.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverSymbolButton.hpp"
#include "Vazadar/VazadarUI/Popover/WhatsNewBanner.hpp"
#include "Vazadar/VazadarUI/Popover/WhatsNewMessageText.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

TEST(WhatsNewBannerTest, LongMessagesOfferMoreAndShowThreeLinesAtMost) {
    testing::qtTestApplication();
    std::string wrapping;
    for (int i = 0; i < 30; ++i) wrapping += "word" + std::to_string(i) + " ";
    struct Case {
        const char* name;
        std::string message;
        bool more;
        std::optional<bool> cut;  // unset: depends on the font's widths
    };
    const Case cases[] = {
        {"short", "Faster tiles.", false, false},
        {"exactly 180", std::string(180, 'a'), false, std::nullopt},
        {"181", std::string(181, 'a'), true, std::nullopt},
        {"blank line", "Faster tiles.\n\nBetter menus.", true, false},
        {"single breaks", "one\ntwo\nthree\nfour\nfive", false, true},
        {"wrapping", wrapping, true, true},
    };
    for (const auto& c : cases) {
        WhatsNewBanner banner;
        banner.apply({"2.4 <b>beta</b>", c.message}, [] {}, [] {});
        banner.setFixedWidth(404);
        banner.show();
        banner.adjustSize();
        EXPECT_EQ(banner.title()->text(), "What's new in 2.4 <b>beta</b>") << c.name;
        EXPECT_EQ(banner.title()->textFormat(), Qt::PlainText);
        EXPECT_EQ(banner.moreButton()->isVisible(), c.more) << c.name;
        const auto lines = banner.message()->shownLines();
        ASSERT_FALSE(lines.isEmpty()) << c.name;
        EXPECT_LE(lines.size(), WhatsNewMessageText::maxLines) << c.name;
        if (c.cut) {
            EXPECT_EQ(lines.last().endsWith(QString::fromUtf8("…")), *c.cut)
                << c.name << " " << lines.join("|").toStdString();
        }
    }
}

TEST(WhatsNewBannerTest, CloseAndMoreRunTheirClosures) {
    testing::qtTestApplication();
    int closed = 0, more = 0;
    WhatsNewBanner banner;
    banner.apply({"2.4", std::string(200, 'x')}, [&] { ++closed; }, [&] { ++more; });
    banner.show();
    EXPECT_EQ(banner.closeButton()->accessibleName(), "Close What's new");
    QTest::mouseClick(banner.moreButton(), Qt::LeftButton);
    EXPECT_EQ(more, 1);
    EXPECT_EQ(closed, 0);
    QTest::mouseClick(banner.closeButton(), Qt::LeftButton);
    EXPECT_EQ(closed, 1);
}

TEST(PadOffloadFooterTest, ShowsTheCodeWhenItCanBeMadeAndHidesForGoodOnClose) {
    testing::qtTestApplication();
    struct Case {
        const char* name;
        std::string link;
        bool code;
    };
    const Case cases[] = {
        {"phone app page", std::string(PadOffloadFooter::phoneAppPageURL), true},
        {"too long for a code", "https://example.com/" + std::string(3000, 'a'), false},
    };
    for (const auto& c : cases) {
        int dismissed = 0;
        PadOffloadFooter card(nullptr, c.link);
        card.apply([&] { ++dismissed; });
        card.setFixedWidth(320);
        card.show();
        card.adjustSize();
        EXPECT_EQ(card.qrCode() != nullptr, c.code) << c.name;
        EXPECT_EQ(card.scanHint() != nullptr, c.code) << c.name;
        EXPECT_EQ(card.title()->text(), "Move this pad off your screen");
        // At this narrow width the texts wrap rather than being cut.
        EXPECT_TRUE(card.body()->wordWrap());
        EXPECT_GT(card.body()->height(), 2 * card.body()->fontMetrics().height()) << c.name;
        if (c.code) {
            EXPECT_EQ(card.qrCode()->size(), QSize(92, 92));
            EXPECT_EQ(card.scanHint()->text(), "Scan with your phone");
            const QImage code = card.qrCode()->grab().toImage();
            EXPECT_EQ(code.pixelColor(1, 1), QColor(Qt::white)) << "margin";
            EXPECT_EQ(code.pixelColor(5, 5), QColor(Qt::black)) << "finder corner";
        }
        QTest::mouseClick(card.closeButton(), Qt::LeftButton);
        EXPECT_EQ(dismissed, 1) << c.name;
        EXPECT_EQ(card.closeButton()->accessibleName(), "Hide this tip");
    }
}

std::vector<std::string> titles(const PopoverFooter& footer) {
    std::vector<std::string> out;
    for (auto* button : footer.buttons()) out.push_back(button->text().toStdString());
    return out;
}

TEST(PopoverFooterTest, RowsFollowTheSnapshotActionAndTheNotice) {
    testing::qtTestApplication();
    std::vector<std::string> calls;
    auto actions = PopoverActions::inert();
    actions.feedback = [&] { calls.push_back("feedback"); };
    actions.reportBug = [&] { calls.push_back("bug"); };
    actions.settings = [&](std::optional<std::string> tab, std::optional<AgentKind> agent) {
        calls.push_back(tab || agent ? "settings with tab" : "settings");
    };
    actions.quit = [&] { calls.push_back("quit"); };
    actions.download = [&](const URL& url) { calls.push_back("download " + url.absoluteString); };

    PopoverFooter plain(std::nullopt, actions);
    EXPECT_EQ(titles(plain),
              (std::vector<std::string>{"Send Feedback…", "Report a Bug…", "Settings…", "Quit Vazadar"}));
    EXPECT_EQ(plain.downloadButton(), nullptr);
    for (auto* button : plain.buttons()) button->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"feedback", "bug", "settings", "quit"}));

    calls.clear();
    actions.snapshot = [&] { calls.push_back("snapshot"); };
    const std::string message = "Line one <b>x</b>\nline two\nline three\nline four\nline five";
    PopoverFooter full(BetaUpdateNotice{"2.5", "https://example.com/v.deb", message}, actions);
    EXPECT_EQ(titles(full), (std::vector<std::string>{"Send Feedback…", "Report a Bug…", "Save Keypad Snapshot",
                                                      "Settings…", "Quit Vazadar"}));
    full.buttons()[2]->click();
    ASSERT_NE(full.downloadButton(), nullptr);
    full.downloadButton()->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"snapshot", "download https://example.com/v.deb"}));
    ASSERT_NE(full.noticeMessage(), nullptr);
    full.show();
    EXPECT_LE(full.noticeMessage()->shownLines().size(), 3);
    EXPECT_TRUE(full.noticeMessage()->toolTip().contains("&lt;b&gt;"));

    PopoverFooter bare(BetaUpdateNotice{"2.5", "https://example.com/v.deb", std::nullopt}, actions);
    EXPECT_NE(bare.downloadButton(), nullptr);
    EXPECT_EQ(bare.noticeMessage(), nullptr);
}

TEST(PopoverFooterTest, AButtonHighlightsWhileHoveredAndShowsItsKeysOnlyWhenGiven) {
    testing::qtTestApplication();
    FooterButton bare("Settings…", {}, [] {});
    FooterButton keyed("Settings…", "Ctrl+,", [] {});
    EXPECT_GT(keyed.sizeHint().width(), bare.sizeHint().width());
    EXPECT_EQ(bare.sizeHint().height(), 26);
    bare.resize(bare.sizeHint());
    const QColor before = bare.grab().toImage().pixelColor(2, 13);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&bare, &enter);
    EXPECT_TRUE(bare.hovered());
    EXPECT_NE(bare.grab().toImage().pixelColor(2, 13), before);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bare, &leave);
    EXPECT_FALSE(bare.hovered());
}

TEST(PopoverBackdropTest, DarkIsForcedAndFixedAtMaking) {
    testing::qtTestApplication();
    QWidget light;
    Theme::set(&light, Theme::light());
    auto* forced = new PopoverBackdrop(true, &light);
    auto* inherited = new PopoverBackdrop(false, &light);
    forced->resize(20, 20);
    inherited->resize(20, 20);
    EXPECT_TRUE(forced->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QColor drawn = forced->grab().toImage().pixelColor(10, 10);
    EXPECT_EQ(drawn.rgb(), PopoverBackdrop::darkFill().rgb()) << "over a light theme";
    EXPECT_EQ(inherited->grab().toImage().pixelColor(10, 10), Theme::light().window);
}

}  // namespace
}  // namespace vazadar
