// Every kit widget in each of its states, the dark theme on the left and the light on the
// right; the outside agent's badge comes from the fixtures.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Kit/AdapterBadge.hpp"
#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/ConsoleButton.hpp"
#include "Vazadar/VazadarUI/Kit/ConsoleField.hpp"
#include "Vazadar/VazadarUI/Kit/DeviceCard.hpp"
#include "Vazadar/VazadarUI/Kit/Hairline.hpp"
#include "Vazadar/VazadarUI/Kit/KeyCombo.hpp"
#include "Vazadar/VazadarUI/Kit/Kicker.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/Section_.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsDisclosure.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsHintRow.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsMenu.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSegmented.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/StatusChip.hpp"
#include "Vazadar/VazadarUI/Kit/StatusDot.hpp"
#include "Vazadar/VazadarUI/Kit/StatusRow.hpp"
#include "Vazadar/VazadarUI/Kit/SystemThemed.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "tests/tools/WindowShots/WindowShot.hpp"

namespace vazadar {

namespace {

// The window's background in its theme.
class Pane final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::of(this).window);
    }
};

QWidget* line(std::initializer_list<QWidget*> widgets, int spacing = 10) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (auto* w : widgets) row->addWidget(w, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return holder;
}

QWidget* disabled(QWidget* widget) {
    widget->setEnabled(false);
    return widget;
}

QWidget* column(const std::vector<AgentDescriptor>& outside) {
    auto* pane = new Pane;
    auto* stack = new QVBoxLayout(pane);
    stack->setContentsMargins(28, 24, 28, 24);
    stack->setSpacing(14);

    stack->addWidget(new Kicker(QStringLiteral("Console controls"), QStringLiteral("ButtonKind")));
    auto* primary = new ConsoleButton(QStringLiteral("Primary"), ButtonKind::primary);
    auto* filled = new ConsoleButton(QStringLiteral("Filled"), ButtonKind::primary);
    filled->setFill(QColor(96, 165, 250));
    auto* compact = new ConsoleButton(QStringLiteral("Compact"), ButtonKind::secondary);
    compact->setCompact(true);
    stack->addWidget(line({primary, filled, new ConsoleButton(QStringLiteral("Secondary"), ButtonKind::secondary),
                           new ConsoleButton(QStringLiteral("Quiet"), ButtonKind::quiet),
                           new ConsoleButton(QStringLiteral("Danger"), ButtonKind::danger),
                           new ConsoleButton(QStringLiteral("Attention"), ButtonKind::attention), compact}));
    stack->addWidget(line({disabled(new ConsoleButton(QStringLiteral("Disabled primary"), ButtonKind::primary)),
                           disabled(new ConsoleButton(QStringLiteral("Disabled secondary"), ButtonKind::secondary)),
                           new KeyCombo({QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Super"),
                                         QStringLiteral("K")})}));
    auto* typed = new ConsoleField(QStringLiteral("ssh host alias"), true);
    typed->setText(QStringLiteral("build-box.local"));
    auto* empty = new ConsoleField(QStringLiteral("Search memory <b>&x</b>"), false);
    typed->setFixedWidth(220);
    empty->setFixedWidth(220);
    stack->addWidget(line({typed, empty}));

    stack->addWidget(new Kicker(QStringLiteral("Settings controls")));
    auto layoutChoice = KitBinding<QVariant>::constant(QStringLiteral("keypad"));
    stack->addWidget(line({new SettingsSegmented(QStringLiteral("Layout"),
                                                 {{QStringLiteral("automatic"), QStringLiteral("Automatic")},
                                                  {QStringLiteral("keypad"), QStringLiteral("Keypad")},
                                                  {QStringLiteral("list"), QStringLiteral("List")}},
                                                 layoutChoice),
                           new SettingsMenu(QStringLiteral("Recent"),
                                            {{30, QStringLiteral("30 minutes")}, {120, QStringLiteral("2 hours")}},
                                            KitBinding<QVariant>::constant(120), 150),
                           new SettingsMenu(QStringLiteral("No match"), {{1, QStringLiteral("One")}},
                                            KitBinding<QVariant>::constant(7), 110)}));
    using K = SettingsButtonKind;
    stack->addWidget(line({new SettingsButton(QStringLiteral("Primary"), K::primary),
                           new SettingsButton(QStringLiteral("Secondary"), K::secondary),
                           new SettingsButton(QStringLiteral("Selected"), K::secondary, {.selected = true}),
                           new SettingsButton(QStringLiteral("Remove"), K::secondary, {.destructive = true}),
                           new SettingsButton(QStringLiteral("Small"), K::secondary, {.small = true}),
                           new SettingsButton(QStringLiteral("Mini"), K::secondary, {.mini = true})},
                          8));
    stack->addWidget(line({new SettingsButton(QStringLiteral("Large primary"), K::primary, {.large = true}),
                           disabled(new SettingsButton(QStringLiteral("Disabled"), K::secondary)),
                           new SettingsSwitch(QStringLiteral("On"), true), new SettingsSwitch(QStringLiteral("Off"), false),
                           disabled(new SettingsSwitch(QStringLiteral("Disabled on"), true)),
                           disabled(new SettingsSwitch(QStringLiteral("Disabled off"), false))}));
    stack->addWidget(line({new StatusChip(QStringLiteral("Connected"), QColor(127, 191, 106)),
                           new StatusChip(QStringLiteral("Not driven"), QColor(156, 143, 128)),
                           new StatusDot(QColor(217, 164, 65), 8, true), new StatusDot(QColor(224, 112, 63), 8, false)}));

    stack->addWidget(new Kicker(QStringLiteral("Agents")));
    std::vector<QWidget*> badges;
    for (const auto& agent : AgentDescriptor::builtIns()) badges.push_back(new AdapterBadge(agent));
    for (const auto& agent : outside) badges.push_back(new AdapterBadge(agent));
    badges.push_back(new AdapterBadge(AgentDescriptor::lookup(AgentKind("mystery"))));
    auto* badgeLine = new QWidget;
    auto* badgeRow = new QHBoxLayout(badgeLine);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(6);
    for (auto* badge : badges) badgeRow->addWidget(badge);
    badgeRow->addStretch(1);
    stack->addWidget(badgeLine);

    auto* card = new Card(0);
    auto* row = new Row(QStringLiteral("Take over at launch"),
                        QStringLiteral("Vazadar takes the keypad when it starts. <b>Tags</b> & ampersands show as typed."));
    row->addTrailing(new GoldSwitch(QStringLiteral("Take over at launch"), true));
    card->add(row);
    card->add(new Hairline(20));
    auto* plain = new Row(QStringLiteral("A row without a caption"), std::nullopt);
    plain->addTrailing(new SettingsButton(QStringLiteral("Open"), K::secondary, {.small = true}));
    card->add(plain);
    card->add(new Hairline(20));
    card->add(new StatusRow(QStringLiteral("Hooks"), QStringLiteral("~/.claude/plugins/vazadar/hooks/hooks.json"),
                            QStringLiteral("installed"), true, false));
    card->add(new StatusRow(QStringLiteral("Transcripts"), QStringLiteral("~/.codex/sessions"), QStringLiteral("missing"),
                            false, false));
    card->add(new StatusRow(QStringLiteral("Desktop app"), QStringLiteral("not used on this computer"),
                            QStringLiteral("n/a"), true, true));
    card->add(new Hairline(0));
    card->add(new SettingsHintRow("info.circle", QStringLiteral("Hints wrap over as many lines as they need, and the "
                                                                "symbol stays at the first line.")));
    stack->addWidget(new Section_(QStringLiteral("Section"), QStringLiteral("trailing"), card));

    auto* cards = new QWidget;
    auto* cardRow = new QHBoxLayout(cards);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(12);
    auto* keypad = new DeviceCard(QStringLiteral("Keypad"), QStringLiteral("Connected"), QColor(127, 191, 106),
                                  new SettingsDisclosure(QStringLiteral("Closed disclosure"), new QWidget));
    auto* openBody = new KitText(QStringLiteral("The disclosure's content."), {13},
                                 [](const Theme& t) { return t.secondaryText(); });
    auto* open = new SettingsDisclosure(QStringLiteral("Open disclosure"), openBody);
    open->setOpen(true);
    cardRow->addWidget(keypad, 1);
    cardRow->addWidget(new DeviceCard(QStringLiteral("Phone"), std::nullopt, QColor(), open), 1);
    stack->addWidget(cards);
    stack->addStretch(1);
    return pane;
}

std::vector<AgentDescriptor> outsideAgents(const WindowShotContext& context) {
    auto bytes = readRegularFile(context.fixtures / "agents.json");
    if (!bytes) return {};
    auto agents = decodeJSON<std::vector<AgentDescriptor>>(*bytes);
    return agents ? *agents : std::vector<AgentDescriptor>{};
}

std::unique_ptr<QWidget> gallery(const WindowShotContext& context) {
    auto window = std::make_unique<QWidget>();
    if (context.fonts) AppFonts::install(window.get(), context.fonts);
    auto* halves = new QHBoxLayout(window.get());
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);
    const auto outside = outsideAgents(context);
    auto* dark = column(outside);
    auto* light = column(outside);
    halves->addWidget(dark, 1);
    halves->addWidget(light, 1);
    SystemThemed::apply(dark, true, std::nullopt, context.fonts);
    SystemThemed::apply(light, false, std::nullopt, context.fonts);
    return window;
}

}  // namespace

std::vector<WindowShot> kitGalleryShots() { return {{"kit-gallery", QSize(1560, 1000), gallery}}; }

}  // namespace vazadar
