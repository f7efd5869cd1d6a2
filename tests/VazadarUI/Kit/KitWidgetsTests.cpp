// The kit's widgets offscreen: texts shown as written, enabled states, accessible names, and
// what they paint, read back from their pixels.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontInfo>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "Vazadar/VazadarUI/Kit/AdapterBadge.hpp"
#include "Vazadar/VazadarUI/Kit/AgentOrbMark.hpp"
#include "Vazadar/VazadarUI/Kit/ConsoleField.hpp"
#include "Vazadar/VazadarUI/Kit/KeyCombo.hpp"
#include "Vazadar/VazadarUI/Kit/Kicker.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitSymbols.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsMenu.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSegmented.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/StatusDot.hpp"
#include "Vazadar/VazadarUI/Kit/StatusRow.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Orbs/CachedOrbStills.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

// Painted over transparency, without a window background.
QImage paint(QWidget& w) {
    w.ensurePolished();
    if (w.size().isEmpty()) w.resize(w.sizeHint());
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

struct WithApplication {
    WithApplication() { testing::qtTestApplication(); }
};

// Hosts widgets under a theme.
struct Themed : WithApplication {
    explicit Themed(const Theme& theme) { Theme::set(&host, theme); }
    // Shown off screen, for widgets that take clicks and keys.
    void show() {
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.resize(800, 600);
        host.show();
    }
    template <class W>
    W* add(W* widget) {
        widget->setParent(&host);
        widget->resize(widget->sizeHint());
        return widget;
    }
    QWidget host;
};

int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST(KitText, TextsFromOutsideShowAsWritten) {
    Themed themed(Theme::dark());
    auto* markup = themed.add(new KitText(QStringLiteral("<b>&x</b>"), {13}, [](const Theme& t) { return t.text; }));
    auto* plain = themed.add(new KitText(QStringLiteral("x"), {13, QFont::Bold}, [](const Theme& t) { return t.text; }));
    EXPECT_EQ(markup->textFormat(), Qt::PlainText);
    EXPECT_EQ(markup->text(), QStringLiteral("<b>&x</b>"));
    EXPECT_GT(markup->sizeHint().width(), 3 * plain->sizeHint().width()) << "the tags are drawn, not read";

    auto* row = themed.add(new Row(QStringLiteral("<i>agent</i> & co"), QStringLiteral("&Alt <br> caption")));
    EXPECT_EQ(row->title()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row->caption()->text(), QStringLiteral("&Alt <br> caption"));

    auto value = KitBinding<QVariant>::constant(QStringLiteral("a"));
    auto* menu = themed.add(new SettingsMenu(QStringLiteral("Agent"), {{QStringLiteral("a"), QStringLiteral("R&D <b>")}},
                                             value, 160));
    EXPECT_EQ(menu->currentTitle(), QStringLiteral("R&D <b>"));
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("R&&D <b>")) << "no mnemonic is made of the ampersand";

    // Colours follow the theme of the nearest themed ancestor, also after a change.
    EXPECT_EQ(markup->currentColour(), Theme::dark().text);
    EXPECT_EQ(markup->palette().color(QPalette::WindowText), Theme::dark().text);
    Theme::set(&themed.host, Theme::light());
    EXPECT_EQ(markup->palette().color(QPalette::WindowText), Theme::light().text);
}

TEST(KitFonts, PointsOfTheKitArePixelsOnScreen) {
    testing::qtTestApplication();
    QWidget widget;
    for (double points : {10.0, 13.0, 28.0}) {
        const QFont text = KitFonts::text(&widget, points);
        EXPECT_NEAR(QFontInfo(text).pixelSize(), points, 0.5) << points;
        EXPECT_NEAR(QFontInfo(KitFonts::mono(&widget, points)).pixelSize(), points, 0.5) << points;
    }
    EXPECT_TRUE(KitFonts::mono(&widget, 11).fixedPitch());
}

TEST(SettingsSwitch, KnobSideFillAndDisabledState) {
    struct Case {
        const Theme* theme;
        bool on;
        QColor track;
        QColor knob;
    };
    const Theme& dark = Theme::dark();
    const Theme& light = Theme::light();
    const Case cases[] = {
        {&dark, true, dark.gold, dark.window},
        {&dark, false, dark.hairStrong, dark.secondaryText()},
        {&light, true, light.gold, QColor(Qt::white)},
        {&light, false, light.hairStrong, QColor(Qt::white)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.theme->isDark ? "dark " : "light ") + (c.on ? "on" : "off"));
        Themed themed(*c.theme);
        auto* toggle = themed.add(new GoldSwitch(QStringLiteral("Take over at launch"), c.on));
        EXPECT_EQ(toggle->size(), QSize(44, 26));
        EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Take over at launch"));
        EXPECT_EQ(toggle->knobPosition(), c.on ? 1.0 : 0.0);
        const QImage image = paint(*toggle);
        // Knob centres: 13 from the leading end, 31 from it at the trailing end.
        const QColor knobSide = image.pixelColor(c.on ? 31 : 13, 13);
        const QColor otherSide = image.pixelColor(c.on ? 11 : 33, 13);
        EXPECT_LE(distance(knobSide, c.knob), 6) << knobSide.name().toStdString();
        EXPECT_LE(distance(otherSide, c.track), 6) << otherSide.name().toStdString();
    }

    Themed themed(Theme::dark());
    auto* toggle = themed.add(new SettingsSwitch(QStringLiteral("Switch"), false));
    themed.show();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggle->drawnOpacity(), 1.0);
    toggle->setEnabled(false);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->isChecked()) << "a disabled switch does not change";
    EXPECT_EQ(toggle->drawnOpacity(), 0.45);
    EXPECT_LT(paint(*toggle).pixelColor(11, 13).alpha(), 140);
}

TEST(SettingsButton, MetricsByFlagsAndKind) {
    using K = SettingsButtonKind;
    using M = SettingsButton::Metrics;
    struct Case {
        const char* name;
        K kind;
        SettingsButton::Flags flags;
        M metrics;
    };
    const Case cases[] = {
        {"regular", K::secondary, {}, {34, 9, 14, 16}},
        {"small", K::secondary, {.small = true}, {30, 8, 13, 12}},
        {"mini", K::secondary, {.mini = true}, {24, 7, 12, 9}},
        {"mini and small", K::secondary, {.small = true, .mini = true}, {24, 7, 12, 9}},
        {"large secondary", K::secondary, {.large = true}, {40, 10, 14, 16}},
        {"large small secondary", K::secondary, {.large = true, .small = true}, {40, 10, 13, 12}},
        {"large mini secondary", K::secondary, {.large = true, .mini = true}, {40, 10, 12, 9}},
        {"large primary", K::primary, {.large = true}, {40, 10, 14, 20}},
        {"large small primary keeps 20", K::primary, {.large = true, .small = true}, {40, 10, 13, 20}},
        {"large mini primary keeps 20", K::primary, {.large = true, .mini = true}, {40, 10, 12, 20}},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsButton::metrics(c.kind, c.flags), c.metrics) << c.name;
}

TEST(SettingsButton, FillsLabelsAndOpacity) {
    Themed themed(Theme::light());
    const Theme& t = Theme::light();
    struct Case {
        const char* name;
        SettingsButtonKind kind;
        SettingsButton::Flags flags;
        QColor fill;
    };
    const Case cases[] = {
        {"primary ignores selected and destructive", SettingsButtonKind::primary, {.selected = true, .destructive = true},
         t.gold},
        {"secondary", SettingsButtonKind::secondary, {}, t.controlFill()},
        {"selected secondary", SettingsButtonKind::secondary, {.selected = true}, t.selectedFill()},
    };
    for (const auto& c : cases) {
        auto* button = themed.add(new SettingsButton(QStringLiteral("Go"), c.kind, c.flags));
        button->resize(button->sizeHint());
        EXPECT_EQ(button->height(), 34) << c.name;
        const QColor inside = paint(*button).pixelColor(4, button->height() / 2);
        EXPECT_LE(distance(inside, c.fill), 3) << c.name << " " << inside.name().toStdString();
    }
    auto* button = themed.add(new SettingsButton(QStringLiteral("Remove"), SettingsButtonKind::secondary));
    EXPECT_EQ(button->drawnOpacity(), 1.0);
    button->setDown(true);
    EXPECT_EQ(button->drawnOpacity(), 0.75);
    button->setEnabled(false);
    EXPECT_EQ(button->drawnOpacity(), 0.45) << "disabled, pressed or not";
    button->setDown(false);
    EXPECT_EQ(button->drawnOpacity(), 0.45);
}

TEST(SettingsChoices, SegmentsAndMenusWriteTheChosenValue) {
    Themed themed(Theme::dark());
    QVariant stored = 7;
    KitBinding<QVariant> binding{[&] { return stored; }, [&](QVariant v) { stored = std::move(v); }};
    auto* menu = themed.add(new SettingsMenu(QStringLiteral("Recent sessions"),
                                             {{30, QStringLiteral("30 minutes")}, {120, QStringLiteral("2 hours")}},
                                             binding, 150));
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Recent sessions"));
    EXPECT_EQ(menu->currentTitle(), QString()) << "a stored value that matches no option shows no title";
    EXPECT_FALSE(menu->actions()[0]->isChecked() || menu->actions()[1]->isChecked());
    menu->actions()[1]->trigger();
    EXPECT_EQ(stored, QVariant(120));
    EXPECT_EQ(menu->currentTitle(), QStringLiteral("2 hours"));
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    EXPECT_EQ(menu->size(), QSize(150, 32));

    // Two options with equal values: both segments selected, the menu shows the first title.
    QVariant style = QStringLiteral("same");
    KitBinding<QVariant> styleBinding{[&] { return style; }, [&](QVariant v) { style = std::move(v); }};
    auto* segmented = themed.add(new SettingsSegmented(
        QStringLiteral("Key style"),
        {{QStringLiteral("same"), QStringLiteral("First")}, {QStringLiteral("same"), QStringLiteral("Second")},
         {QStringLiteral("other"), QStringLiteral("Other")}},
        styleBinding));
    EXPECT_EQ(segmented->accessibleName(), QStringLiteral("Key style"));
    EXPECT_TRUE(segmented->isSelected(0));
    EXPECT_TRUE(segmented->isSelected(1));
    EXPECT_FALSE(segmented->isSelected(2));
    EXPECT_EQ(segmented->segments()[2]->accessibleName(), QStringLiteral("Other"));
    segmented->resize(segmented->sizeHint());
    themed.show();
    QTest::mouseClick(segmented->segments()[2], Qt::LeftButton);
    EXPECT_EQ(style, QVariant(QStringLiteral("other")));
    EXPECT_TRUE(segmented->segments()[2]->isChecked());
    EXPECT_FALSE(segmented->segments()[0]->isChecked());
    EXPECT_EQ(segmented->height(), 36) << "segments 30 high on a track inset 3";
    auto* same = themed.add(new SettingsMenu(
        QStringLiteral("Same"), {{1, QStringLiteral("First")}, {1, QStringLiteral("Second")}},
        KitBinding<QVariant>::constant(1), 120));
    EXPECT_EQ(same->currentTitle(), QStringLiteral("First"));
}

TEST(KitViews, DotsRowsKickersCombosAndFields) {
    Themed themed(Theme::dark());
    // A dot's halo is its own colour; without glow nothing lies outside the dot.
    auto* glowing = themed.add(new StatusDot(QColor(0, 200, 0), 8, true));
    auto* flat = themed.add(new StatusDot(QColor(0, 200, 0), 8, false));
    const QImage halo = paint(*glowing);
    const int c = halo.width() / 2;
    const QColor ring = halo.pixelColor(c + 5, c);
    EXPECT_GT(ring.alpha(), 0);
    EXPECT_GT(ring.green(), ring.red());
    EXPECT_EQ(paint(*flat).pixelColor(c + 5, c).alpha(), 0);
    EXPECT_EQ(paint(*flat).pixelColor(c, c).rgb(), QColor(0, 200, 0).rgb());

    auto* kicker = themed.add(new Kicker(QStringLiteral("straße sessions"), QStringLiteral("v2 beta")));
    EXPECT_EQ(kicker->text()->text(), QStringLiteral("STRASSE SESSIONS"));
    EXPECT_EQ(kicker->trailing()->text(), QStringLiteral("v2 beta"));

    auto* none = themed.add(new KeyCombo({}));
    EXPECT_EQ(none->sizeHint(), QSize(0, 0));
    EXPECT_EQ(none->accessibleName(), QString());
    auto* twice = themed.add(new KeyCombo({QStringLiteral("K"), QStringLiteral("K")}));
    EXPECT_EQ(twice->caps().size(), 2u);
    EXPECT_EQ(twice->accessibleName(), QStringLiteral("K K"));
    EXPECT_GE(twice->caps().front().width(), 24);

    int submitted = 0;
    auto* field = themed.add(new ConsoleField(QStringLiteral("host"), true, [&] { ++submitted; }));
    field->resize(160, 26);
    themed.show();
    QTest::keyClicks(field, QStringLiteral("box"));
    EXPECT_EQ(submitted, 0) << "typing submits nothing";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(field->height(), 26);
    EXPECT_LE(distance(paint(*field).pixelColor(3, 13), Theme::dark().well), 3);
    Theme::set(&themed.host, Theme::light());
    EXPECT_LE(distance(paint(*field).pixelColor(3, 13), Theme::light().surface), 3);
}

TEST(KitViews, RowsStackBelowTheLabelWhenNarrow) {
    Themed themed(Theme::dark());
    auto* row = themed.add(new Row(QStringLiteral("Take over at launch"), QStringLiteral("A caption.")));
    row->addTrailing(new SettingsSwitch(QStringLiteral("Take over at launch"), true));
    const int controlWidth = 44;
    // 20 + 220 + 16 + 44 + 20: the narrowest width that stays side by side.
    const int breakpoint = 20 + 220 + 16 + controlWidth + 20;
    auto layOut = [&](int width) {
        row->resize(width, row->heightForWidth(width));
        row->layout()->setGeometry(row->rect());
    };
    layOut(breakpoint);
    EXPECT_TRUE(row->sideBySide());
    const int sideHeight = row->heightForWidth(breakpoint);
    layOut(breakpoint - 1);
    EXPECT_FALSE(row->sideBySide());
    EXPECT_GT(row->heightForWidth(breakpoint - 1), sideHeight) << "the control moved below the label";
    EXPECT_EQ(row->controls()->geometry().left(), 20) << "stacked controls start at the leading edge";
    EXPECT_EQ(row->controls()->geometry().top(), row->labelColumn()->geometry().bottom() + 1 + 12);
    EXPECT_GE(row->heightForWidth(2000), 40);
}

TEST(AgentOrbMark, DrawsTheSourcesOrbWithTheBadgeOverItsCorner) {
    const double size = 40;
    for (const Theme* theme : {&Theme::dark(), &Theme::light()}) {
        Themed themed(*theme);
        auto stills = std::make_shared<CachedOrbStills>();
        const auto agent = AgentDescriptor::claudeCode();
        auto* mark = themed.add(new AgentOrbMark(agent, SessionActivity::waitingPermission, size, stills));
        // The badge reaches 0.1 × size past the orb.
        EXPECT_EQ(mark->sizeHint(), QSize(44, 44));
        EXPECT_EQ(mark->badgeRect(), QRectF(44 - 18.4, 44 - 18.4, 18.4, 18.4));
        const QImage orb = stills->orbImage(agent, SessionActivity::waitingPermission, 80);
        ASSERT_FALSE(orb.isNull());
        const QImage drawn = paint(*mark);
        // The orb's picture at its top-left, not the plain disc (which leaves the corner clear).
        EXPECT_LT(distance(drawn.pixelColor(4, 4), orb.pixelColor(8, 8)), 24);
        EXPECT_EQ(drawn.pixelColor(4, 4).alpha(), 255);
        // The badge's own fill between its border and the glyph.
        const QRectF badge = mark->badgeRect();
        const QColor fill = theme->isDark ? QColor(23, 19, 15) : theme->surface;
        EXPECT_LT(distance(drawn.pixelColor(QPoint(int(badge.left() + 3), int(badge.center().y()))), fill), 12);
    }
}

TEST(KitViews, StatusRowStatesAndBadges) {
    struct Case {
        const char* name;
        const Theme* theme;
        bool ok, neutral;
        std::optional<QColor> accent;
        StatusRow::State state;
        QColor dot;
        bool glows;
    };
    const Theme& d = Theme::dark();
    const Theme& l = Theme::light();
    const QColor accent(10, 120, 250);
    const Case cases[] = {
        {"neutral wins over ok", &d, true, true, std::nullopt, StatusRow::State::neutral, d.dim, false},
        {"good without accent", &d, true, false, std::nullopt, StatusRow::State::good, d.gold, true},
        {"good with accent", &d, true, false, accent, StatusRow::State::good, accent, true},
        {"problem", &d, false, false, std::nullopt, StatusRow::State::problem, d.terra, true},
        {"nothing glows in the light theme", &l, false, false, std::nullopt, StatusRow::State::problem, l.terra, false},
    };
    for (const auto& c : cases) {
        Themed themed(*c.theme);
        auto* row = themed.add(new StatusRow(QStringLiteral("Hooks"), QStringLiteral("~/.claude/settings.json"),
                                             QStringLiteral("installed"), c.ok, c.neutral, c.accent));
        EXPECT_EQ(row->state(), c.state) << c.name;
        EXPECT_EQ(row->dotColour(), c.dot) << c.name;
        EXPECT_EQ(row->dotGlows(), c.glows) << c.name;
        EXPECT_EQ(row->height(), 40);
    }

    // An agent the application does not know shows its monogram; the fill is stronger in light.
    const auto unknown = AgentDescriptor::lookup(AgentKind("mystery"));
    std::optional<int> darkAlpha, lightAlpha;
    for (const Theme* theme : {&d, &l}) {
        Themed themed(*theme);
        auto* badge = themed.add(new AdapterBadge(unknown));
        EXPECT_FALSE(badge->showsSymbol());
        EXPECT_EQ(badge->accessibleName(), QStringLiteral("Agent"));
        EXPECT_EQ(badge->sizeHint().height(), 15);
        const int alpha = paint(*badge).pixelColor(badge->sizeHint().width() - 3, 7).alpha();
        (theme->isDark ? darkAlpha : lightAlpha) = alpha;
    }
    EXPECT_NEAR(*darkAlpha, 0.14 * 255, 3);
    EXPECT_NEAR(*lightAlpha, 0.16 * 255, 3);
    if (KitSymbols::available("terminal")) {
        Themed themed(d);
        EXPECT_TRUE(themed.add(new AdapterBadge(AgentDescriptor::claudeCode()))->showsSymbol());
    }
    EXPECT_FALSE(KitSymbols::fileName("no.such.symbol").has_value());
}

}  // namespace
}  // namespace vazadar
