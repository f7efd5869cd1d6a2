#include "Vazadar/VazadarUI/Kit/AppFonts.hpp"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QWidget>

#include "Vazadar/VazadarUI/Kit/SystemThemed.hpp"
#include "VazadarRender/Text/TypefacePresetFonts.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

TEST(AppFontsTest, ThemedRootsSetTheCurrentTypeface) {
    testing::qtTestApplication();
    AppFonts fonts;
    EXPECT_EQ(fonts.currentTypeface(), TypefacePreset::googleSansFlex);
    QWidget root, other;
    const Theme theme = SystemThemed::apply(&root, false, "inter", fonts);
    EXPECT_EQ(theme.typeface, TypefacePreset::inter);
    EXPECT_EQ(Theme::of(&root), theme);
    EXPECT_EQ(fonts.currentTypeface(), TypefacePreset::inter);
    // The last root themed wins; an unknown text is the default face.
    SystemThemed::apply(&other, true, "no-such-face", fonts);
    EXPECT_EQ(fonts.currentTypeface(), TypefacePreset::googleSansFlex);
    EXPECT_EQ(Theme::of(&root).typeface, TypefacePreset::inter);

    // Fonts are the current face's when it is installed, at the size and weight asked for.
    fonts.setCurrentTypeface(TypefacePreset::ibmPlexSans);
    const QFont font = fonts.font(12.5, QFont::DemiBold);
    EXPECT_EQ(font.pointSizeF(), 12.5);
    EXPECT_EQ(font.weight(), QFont::DemiBold);
    const auto name = familyName(TypefacePreset::ibmPlexSans);
    const QString family = QString::fromUtf8(name.data(), qsizetype(name.size()));
    EXPECT_EQ(font.family() == family, QFontDatabase::families().contains(family));
    EXPECT_EQ(fonts.monoFont(11, QFont::Normal).pointSizeF(), 11);

    // Handed down the widget tree like the theme.
    auto* leaf = new QWidget(new QWidget(&root));
    EXPECT_EQ(AppFonts::of(leaf), nullptr);
    AppFonts::install(&root, &fonts);
    EXPECT_EQ(AppFonts::of(leaf), &fonts);
    EXPECT_EQ(AppFonts::fontFor(leaf, 12.5, QFont::DemiBold), font);
}

}  // namespace
}  // namespace vazadar
