#include "Vazadar/VazadarUI/Popover/SplitRequestCardView.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

SplitRequestContent request(int paragraphs, SplitRequestContent::Body kind = SplitRequestContent::Body::prose) {
    SplitRequestContent content;
    content.bodyKind = kind;
    content.tag = "Bash";
    content.tail = "12s";
    for (int i = 0; i < paragraphs; ++i) {
        if (i) content.body.push_back('\n');
        content.body.append("Paragraph ").append(std::to_string(i)).append(" of the request text.");
    }
    content.meta = "~/project";
    content.agent = AgentKind::claudeCode;
    return content;
}

QImage filled(QColor colour) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Records the jobs drawn; holds each drawing until released when `gated`.
struct GatedDrawer {
    std::mutex mutex;
    std::condition_variable changed;
    bool gated = false;
    int released = 0;
    std::vector<double> scrolls;

    SplitRequestCardRenderQueue::Drawer drawer() {
        return [this](const SplitRequestCardRenderQueue::Job& job) {
            std::unique_lock lock(mutex);
            const size_t index = scrolls.size();
            scrolls.push_back(job.scroll);
            changed.notify_all();
            changed.wait(lock, [&] { return !gated || released > static_cast<int>(index); });
            return filled(QColor(0, 0, 200));
        };
    }
    size_t started() {
        std::lock_guard lock(mutex);
        return scrolls.size();
    }
    void release() {
        std::lock_guard lock(mutex);
        ++released;
        changed.notify_all();
    }
};

bool settle(SplitRequestCardView& card) {
    return testing::waitFor([&] {
        QCoreApplication::processEvents();
        return !card.renderQueue().busy();
    });
}

TEST(SplitRequestCardIdentityTest, EqualExactlyWhenAllSixTextsAre) {
    const auto base = request(2);
    const SplitRequestCardIdentity identity("s1", base);
    EXPECT_EQ(identity.detail, "~/project");
    const SplitRequestCardIdentity none("s1", std::nullopt);
    EXPECT_EQ(none, (SplitRequestCardIdentity("s1", std::optional<SplitRequestContent>{})));
    EXPECT_TRUE(none.body.empty() && none.tag.empty() && none.tail.empty() && none.detail.empty() && none.hint.empty());
    EXPECT_EQ(none.uid, "s1");

    struct Case {
        const char* name;
        void (*change)(SplitRequestContent&);
        bool same;
    };
    const Case cases[] = {
        {"body", [](SplitRequestContent& c) { c.body += "!"; }, false},
        {"tag", [](SplitRequestContent& c) { c.tag = "Edit"; }, false},
        {"tail", [](SplitRequestContent& c) { c.tail = "13s"; }, false},
        {"meta", [](SplitRequestContent& c) { c.meta = "~/other"; }, false},
        {"hint", [](SplitRequestContent& c) { c.hint = "hold to allow"; }, false},
        {"agent", [](SplitRequestContent& c) { c.agent = AgentKind::codex; }, true},
        {"kind", [](SplitRequestContent& c) { c.bodyKind = SplitRequestContent::Body::command; }, true},
    };
    for (const auto& c : cases) {
        auto changed = base;
        c.change(changed);
        EXPECT_EQ(SplitRequestCardIdentity("s1", changed) == identity, c.same) << c.name;
    }
    EXPECT_NE(SplitRequestCardIdentity("s2", base), identity);
}

TEST(SplitRequestCardTest, ScrollStaysWithinTheMeasuredLimit) {
    testing::qtTestApplication();
    GatedDrawer drawn;
    SplitRequestCardView card(nullptr, drawn.drawer());
    const auto content = request(40);
    card.apply(content, 588, 324, 2, filled(Qt::red), SplitRequestCardIdentity("s1", content));
    EXPECT_EQ(card.size(), QSize(294, 162));
    const double limit = card.maxScroll();
    ASSERT_GT(limit, 60);

    card.scrollBy(-40);
    EXPECT_EQ(card.scroll(), 40);
    ASSERT_TRUE(settle(card));
    card.scrollBy(-1e6);
    EXPECT_EQ(card.scroll(), limit);
    ASSERT_TRUE(settle(card));
    card.scrollBy(+1e6);
    EXPECT_EQ(card.scroll(), 0);
    card.scrollBy(+60);
    EXPECT_EQ(card.scroll(), 0);
    ASSERT_TRUE(settle(card));
    EXPECT_EQ(drawn.scrolls, (std::vector<double>{40, limit}));
}

TEST(SplitRequestCardTest, AShortRequestNeverScrollsNorDraws) {
    testing::qtTestApplication();
    GatedDrawer drawn;
    SplitRequestCardView card(nullptr, drawn.drawer());
    const auto content = request(1);
    card.apply(content, 588, 324, 2, filled(Qt::red), SplitRequestCardIdentity("s1", content));
    EXPECT_EQ(card.maxScroll(), 0);
    card.scrollBy(-40);
    EXPECT_EQ(card.scroll(), 0);
    EXPECT_TRUE(card.renderQueue().pending() == std::nullopt);
    EXPECT_FALSE(card.renderQueue().busy());
    EXPECT_EQ(drawn.started(), 0u);
}

TEST(SplitRequestCardTest, EventsDuringADrawingFoldIntoOneDrawingOfTheNewestOffset) {
    testing::qtTestApplication();
    GatedDrawer drawn;
    drawn.gated = true;
    SplitRequestCardView card(nullptr, drawn.drawer());
    const auto content = request(40);
    card.apply(content, 588, 324, 2, filled(Qt::red), SplitRequestCardIdentity("s1", content));
    card.scrollBy(-2);
    ASSERT_TRUE(testing::waitFor([&] { return drawn.started() == 1; }));
    for (int i = 0; i < 10; ++i) card.scrollBy(-3);
    EXPECT_EQ(card.renderQueue().pending()->scroll, 32);
    EXPECT_TRUE(card.shownImage().isNull()) << "scrolled, before the first picture arrives";
    drawn.release();
    ASSERT_TRUE(testing::waitFor([&] {
        QCoreApplication::processEvents();
        return drawn.started() == 2;
    }));
    EXPECT_EQ(card.shownImage().pixelColor(0, 0), QColor(0, 0, 200));
    drawn.release();
    ASSERT_TRUE(settle(card));
    EXPECT_EQ(drawn.scrolls, (std::vector<double>{2, 32}));
}

TEST(SplitRequestCardTest, BackToZeroAndANewRequestDropTheScrolledPicture) {
    testing::qtTestApplication();
    GatedDrawer drawn;
    SplitRequestCardView card(nullptr, drawn.drawer());
    auto content = request(40);
    card.apply(content, 588, 324, 2, filled(Qt::red), SplitRequestCardIdentity("s1", content));

    card.scrollBy(-50);
    ASSERT_TRUE(settle(card));
    EXPECT_EQ(card.shownImage().pixelColor(0, 0), QColor(0, 0, 200));
    card.scrollBy(50);
    EXPECT_EQ(card.scroll(), 0);
    EXPECT_TRUE(card.renderQueue().image().isNull());
    EXPECT_EQ(card.shownImage().pixelColor(0, 0), QColor(Qt::red));

    // The same request with changed content keeps its offset; another request starts at 0.
    card.scrollBy(-50);
    ASSERT_TRUE(settle(card));
    content.activity = SessionActivity::waitingPermission;
    card.apply(content, 588, 324, 2, filled(Qt::green), SplitRequestCardIdentity("s1", content));
    EXPECT_EQ(card.scroll(), 50);
    content.hint = "hold to allow";
    card.apply(content, 588, 324, 2, filled(Qt::green), SplitRequestCardIdentity("s1", content));
    EXPECT_EQ(card.scroll(), 0);
    EXPECT_TRUE(card.renderQueue().image().isNull());
    EXPECT_EQ(card.shownImage().pixelColor(0, 0), QColor(Qt::green));
}

TEST(SplitRequestCardTest, TheRealRendererDrawsEachBodyKindAtTheCardsPixelSize) {
    testing::qtTestApplication();
    for (const auto kind : {SplitRequestContent::Body::command, SplitRequestContent::Body::question,
                            SplitRequestContent::Body::prose}) {
        SplitRequestCardView card;
        const auto content = request(60, kind);
        card.apply(content, 588, 324, 2, filled(Qt::red), SplitRequestCardIdentity("s1", content));
        ASSERT_GT(card.maxScroll(), 0) << toString(kind);
        card.scrollBy(-card.maxScroll());
        ASSERT_TRUE(settle(card));
        const QImage shown = card.shownImage();
        EXPECT_EQ(shown.size(), QSize(588, 324)) << toString(kind);
        EXPECT_NE(shown.pixelColor(0, 0), QColor(Qt::red)) << toString(kind);
    }
}

TEST(SplitRequestCardTest, APictureArrivingAfterTheCardIsGoneIsDropped) {
    testing::qtTestApplication();
    GatedDrawer drawn;
    drawn.gated = true;
    auto* card = new SplitRequestCardView(nullptr, drawn.drawer());
    const auto content = request(40);
    card->apply(content, 588, 324, 2, filled(Qt::red), SplitRequestCardIdentity("s1", content));
    card->scrollBy(-20);
    ASSERT_TRUE(testing::waitFor([&] { return drawn.started() == 1; }));
    drawn.release();
    delete card;  // waits for the running drawing; its queued result finds no card
    QCoreApplication::processEvents();
    EXPECT_EQ(drawn.started(), 1u);
}

}  // namespace
}  // namespace vazadar
