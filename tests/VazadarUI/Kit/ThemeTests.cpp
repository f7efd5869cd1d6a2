#include "Vazadar/VazadarUI/Kit/Theme.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "Vazadar/VazadarUI/Kit/ConsoleButton.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

TEST(ThemeTest, VariantsTypefaceAndInheritance) {
    testing::qtTestApplication();
    EXPECT_EQ(Theme::light().well, QColor(20, 17, 14));
    EXPECT_NEAR(Theme::light().shadow.alphaF(), 0.18, 0.001);
    EXPECT_EQ(Theme::dark().gold, Theme::light().gold);
    EXPECT_EQ(Theme::dark().onGold, Theme::light().onGold);

    struct Case {
        std::optional<std::string> stored;
        TypefacePreset typeface;
    };
    const Case cases[] = {
        {"inter", TypefacePreset::inter},
        {"no-such-face", TypefacePreset::googleSansFlex},
        {"", TypefacePreset::googleSansFlex},
        {std::nullopt, TypefacePreset::googleSansFlex},
    };
    for (const auto& c : cases) {
        const auto dark = Theme::system(true, c.stored);
        const auto light = Theme::system(false, c.stored);
        EXPECT_EQ(dark.typeface, c.typeface);
        EXPECT_EQ(light.typeface, c.typeface);
        EXPECT_EQ(light.text, Theme::light().text);
    }
    auto interDark = Theme::dark();
    interDark.typeface = TypefacePreset::inter;
    EXPECT_NE(interDark, Theme::dark()) << "themes differing only in typeface are not equal";

    QWidget root;
    auto* middle = new QWidget(&root);
    auto* leaf = new QWidget(middle);
    EXPECT_EQ(Theme::of(leaf), Theme::dark()) << "no theme above: dark";
    Theme::set(&root, Theme::light());
    EXPECT_EQ(Theme::of(leaf), Theme::light());
    Theme::set(middle, interDark);
    EXPECT_EQ(Theme::of(leaf), interDark);
    EXPECT_EQ(Theme::of(&root), Theme::light());
}

QColor pixel(QWidget& w, int x, int y) {
    // Drawn over transparency, without the window background.
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(x, y);
}

TEST(ConsoleButtonTest, KindsDrawTheirFillsAndOpacity) {
    testing::qtTestApplication();
    struct Case {
        const char* name;
        ButtonKind kind;
        bool compact;
        std::optional<QColor> fill;
        int height;
        std::optional<QColor> edgeFill;  // left margin, middle height; none: transparent
    };
    const Case cases[] = {
        {"secondary", ButtonKind::secondary, false, std::nullopt, 26, Theme::dark().surface2},
        {"danger", ButtonKind::danger, true, std::nullopt, 22, Theme::dark().surface2},
        {"quiet", ButtonKind::quiet, false, std::nullopt, 26, std::nullopt},
        {"secondary ignores fill", ButtonKind::secondary, false, QColor(0, 200, 0), 26, Theme::dark().surface2},
    };
    for (const auto& c : cases) {
        QWidget host;
        auto* button = new ConsoleButton("Allow", c.kind, &host);
        button->setCompact(c.compact);
        button->setFill(c.fill);
        button->resize(button->sizeHint());
        EXPECT_EQ(button->sizeHint().height(), c.height) << c.name;
        const QColor edge = pixel(*button, 4, button->height() / 2);
        if (c.edgeFill) {
            EXPECT_EQ(edge.rgb(), c.edgeFill->rgb()) << c.name;
        } else {
            EXPECT_EQ(edge.alpha(), 0) << c.name;
        }
    }

    ConsoleButton primary("Go", ButtonKind::primary);
    primary.setFill(QColor(0, 200, 0));
    primary.resize(80, 26);
    const QColor top = pixel(primary, 40, 2);
    const QColor bottom = pixel(primary, 40, 23);
    EXPECT_GT(top.green(), 150);
    EXPECT_GT(top.alpha(), bottom.alpha()) << "the custom fill fades towards the bottom";
    EXPECT_EQ(primary.drawnOpacity(), 1.0);
    primary.setDown(true);
    EXPECT_EQ(primary.drawnOpacity(), 0.75);
    primary.setDown(false);
    primary.setEnabled(false);
    EXPECT_EQ(primary.drawnOpacity(), 0.45);
    EXPECT_LT(pixel(primary, 40, 2).alpha(), top.alpha());
}

}  // namespace
}  // namespace vazadar
