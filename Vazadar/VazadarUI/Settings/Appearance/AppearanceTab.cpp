#include "Vazadar/VazadarUI/Settings/Appearance/AppearanceTab.hpp"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarApp/Settings/AppearancePageRules.hpp"
#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/Hairline.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/Section_.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsHintRow.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsMenu.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSegmented.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Orbs/OrbImageProvider.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/LegendCell.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

namespace vazadar {

namespace {

using Key = VazadarSettingsKey;
using Rules = AppearancePageRules;

QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

template <class T>
std::vector<T> optionList(const std::vector<Rules::Option>& list) {
    std::vector<T> out;
    for (const auto& [value, title] : list) out.emplace_back(QString::fromStdString(value), QString::fromStdString(title));
    return out;
}

// The stored key style; a name no style has reads as frosted. Reading never rewrites it.
KeypadTheme storedKeyStyle(const PreferencesStore& defaults) {
    return keypadThemeFromStoredValue(defaults.string(Key::keypadTheme).value_or("")).value_or(KeypadTheme::frosted);
}

Rules::GlyphSwitches storedGlyphs(const PreferencesStore& defaults) {
    return {defaults.boolean(Key::keyGlyphs).value_or(Key::Default::keyGlyphs),
            defaults.boolean(Key::providerAppIcons).value_or(Key::Default::providerAppIcons)};
}

// A binding over a stored enumeration-valued string: a string no case has reads as `fallback`.
template <class E>
KitBinding<QVariant> storedCase(std::shared_ptr<PreferencesStore> defaults, std::string_view key, E fallback,
                                std::function<void()> changed) {
    return {[defaults, key, fallback] {
                const auto stored = fromString<E>(defaults->string(key).value_or("")).value_or(fallback);
                return QVariant(text(toString(stored)));
            },
            [defaults, key, changed](QVariant value) {
                defaults->set(key, value.toString().toStdString());
                if (changed) changed();
            }};
}

struct ColourRowText {
    const char* title;
    const char* caption;  // none: null
    const char* accessibleName;
};

constexpr std::array<ColourRowText, 4> colourRowTexts{{
    {"Done", nullptr, "Key colour when done"},
    {"Working", "Thinking, Tool, Writing, Starting and Compacting", "Key colour when working"},
    {"Waiting for you", "Waiting for approval and Question", "Key colour when waiting for you"},
    {"Idle", "Idle and Offline", "Key colour when idle"},
}};

Row* makeRow(const char* title, const char* caption, QWidget* control) {
    auto* row = new Row(QString::fromUtf8(title), QString::fromUtf8(caption));
    row->addTrailing(control);
    return row;
}

}  // namespace

AppearanceTab::AppearanceTab(std::shared_ptr<PreferencesStore> defaults, Options options, QWidget* parent)
    : QWidget(parent),
      defaults_(std::move(defaults)),
      chooseLayout_(std::move(options.chooseLayout)),
      stateColours_(StateColours::fromDictionary(defaults_->dictionary(Key::stateColours))),
      orbs_(std::make_unique<OrbImageProvider>()) {
    setObjectName(QStringLiteral("AppearanceTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);

    // Theme.
    auto* themeCard = new Card(0);
    keyStyle_ = new SettingsSegmented(
        QStringLiteral("Theme"), optionList<SettingsSegmented::Option>(Rules::keyStyleOptions()),
        {[this] { return QVariant(text(toString(storedKeyStyle(*defaults_)))); },
         [this](QVariant value) {
             defaults_->set(Key::keypadTheme, value.toString().toStdString());
             showDependents();
         }},
        14);
    themeCard->add(makeRow("Key style",
                           "Frosted shows a glowing orb on each key. The others show a small character that changes "
                           "with each session's state.",
                           keyStyle_));
    column->addWidget(new Section_(QStringLiteral("Theme"), std::nullopt, themeCard, this));

    // Typeface.
    auto* typeCard = new Card(0);
    desktopTypeface_ = new SettingsMenu(
        QStringLiteral("Desktop & mobile typeface"), optionList<SettingsMenu::Option>(Rules::typefaceOptions()),
        storedCase(defaults_, AppPrefs::desktopMobileTypefaceKey, TypefacePreset::googleSansFlex, {}), 256);
    keypadTypeface_ = new SettingsMenu(
        QStringLiteral("Keypad typeface"), optionList<SettingsMenu::Option>(Rules::typefaceOptions()),
        storedCase(defaults_, AppPrefs::keypadTypefaceKey, TypefacePreset::atkinsonHyperlegibleNext, {}), 256);
    typeCard->add(makeRow("Desktop & mobile typeface", "Applies to computer windows and the Vazadar menu.",
                          desktopTypeface_));
    typeCard->add(new Hairline(0));
    typeCard->add(makeRow("Keypad typeface",
                          "Applies to the physical 118\u00D7118 keypad keys independently so you can compare "
                          "legibility.",
                          keypadTypeface_));
    column->addWidget(new Section_(QStringLiteral("Typeface"), std::nullopt, typeCard, this));

    // States: the legend, three cells a row.
    auto* legendCard = new Card(20);
    auto* grid = new QWidget;
    auto* rows = new QVBoxLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(14);
    const auto& activities = Rules::legendActivities();
    const auto palette = Rules::legendPalette(AppPrefs(defaults_).colourKeysBy(), stateColours_);
    for (size_t r = 0; r < 4; ++r) {
        auto* line = new QHBoxLayout;
        line->setSpacing(16);
        for (size_t i = 0; i < 3; ++i) {
            auto* cell = new LegendCell(orbs_.get(), storedKeyStyle(*defaults_), activities[3 * r + i], palette);
            line->addWidget(cell, 1, Qt::AlignVCenter);
            legend_.push_back(cell);
        }
        rows->addLayout(line);
    }
    legendCard->add(grid);
    column->addWidget(new Section_(QStringLiteral("States"), QStringLiteral("as the keys light up"), legendCard, this));

    // Brightness and motion.
    auto* brightnessCard = new Card(0);
    auto* brightnessBox = new QWidget;
    auto* brightnessLine = new QHBoxLayout(brightnessBox);
    brightnessLine->setContentsMargins(0, 0, 0, 0);
    brightnessLine->setSpacing(10);
    brightness_ = new QSlider(Qt::Horizontal);
    brightness_->setRange(300, 1000);
    brightness_->setFixedWidth(150);
    brightness_->setAccessibleName(QStringLiteral("Keypad brightness"));
    brightnessText_ = new KitText(QString(), {12, QFont::Normal, true}, [](const Theme& t) { return t.secondaryText(); });
    brightnessText_->setFixedWidth(76);
    brightnessText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    brightnessLine->addWidget(brightness_, 0, Qt::AlignVCenter);
    brightnessLine->addWidget(brightnessText_, 0, Qt::AlignVCenter);
    brightnessCard->add(makeRow("Keypad brightness",
                                "Sets the keypad's LCD backlight while Vazadar drives it. The orbs stay at full "
                                "intensity. When Vazadar releases the keypad, its previous brightness returns.",
                                brightnessBox));
    brightnessCard->add(new Hairline(0));
    brightnessCard->add(new SettingsHintRow(
        "figure.walk.motion", QStringLiteral("Vazadar's computer windows follow Reduce Animation in Accessibility "
                                             "Settings. Streamed text types out at 18 characters per second.")));
    column->addWidget(new Section_(QStringLiteral("Brightness and motion"), std::nullopt, brightnessCard, this));
    connect(brightness_, &QSlider::valueChanged, this, [this](int value) {
        const double brightness = value / 1000.0;
        defaults_->set(Key::brightness, brightness);
        brightnessText_->setText(QString::fromStdString(Rules::brightnessText(brightness)));
    });

    // Agents on the keys.
    auto* agentsCard = new Card(0);
    colourKeysBy_ = new SettingsSegmented(QStringLiteral("Colour keys by"),
                                          optionList<SettingsSegmented::Option>(Rules::colourKeysByOptions()),
                                          {[this] { return QVariant(text(toString(AppPrefs(defaults_).colourKeysBy()))); },
                                           [this](QVariant value) {
                                               defaults_->set(Key::colourKeysBy, value.toString().toStdString());
                                               showDependents();
                                           }},
                                          14);
    agentsCard->add(makeRow("Colour keys by",
                            "Agent gives each agent its own colour. State gives every agent the same colour for each "
                            "state; the agent glyph on each key shows which agent it is.",
                            colourKeysBy_));
    editor_ = makeColourEditor(options.picker);
    agentsCard->add(editor_);
    agentsCard->add(new Hairline(0));
    oneAlarm_ = new SettingsSwitch(QStringLiteral("One alarm colour for all agents"));
    oneAlarmRow_ = makeRow("One alarm colour for all agents", "", oneAlarm_);
    agentsCard->add(oneAlarmRow_);
    connect(oneAlarm_, &QAbstractButton::clicked, this, [this](bool on) { defaults_->set(Key::oneAlarmColour, on); });
    agentsCard->add(new Hairline(0));
    glyphs_ = new SettingsSegmented(
        QStringLiteral("Agent glyph on keys"), optionList<SettingsSegmented::Option>(Rules::glyphOptions()),
        {[this] { return QVariant(text(toString(Rules::glyphStyle(storedGlyphs(*defaults_))))); },
         [this](QVariant value) {
             const auto style = fromString<KeyGlyphStyle>(value.toString().toStdString()).value_or(KeyGlyphStyle::appIcons);
             const auto switches = Rules::glyphSwitches(style);
             defaults_->set(Key::keyGlyphs, switches.keyGlyphs);
             defaults_->set(Key::providerAppIcons, switches.providerAppIcons);
             showDependents();
         }},
        14);
    agentsCard->add(makeRow("Agent glyph on keys",
                            "Shows app icons, or an adapter's own icon, instead of two-letter badges on the keys, in "
                            "the Vazadar menu and on phones.",
                            glyphs_));
    noGlyphHint_ = new SettingsHintRow("info.circle",
                                       QStringLiteral("With Agent glyph on keys set to None, keys don't show which agent "
                                                      "they belong to. Choose Initials or App icons."));
    agentsCard->add(noGlyphHint_);
    column->addWidget(new Section_(QStringLiteral("Agents on the keys"), std::nullopt, agentsCard, this));

    // Vazadar menu.
    auto* menuCard = new Card(0);
    layout_ = new SettingsMenu(QStringLiteral("Vazadar menu layout"),
                               optionList<SettingsMenu::Option>(Rules::popoverLayoutOptions()),
                               {[this] {
                                    (void)layoutPref_;  // redrawn when the choice changes
                                    return QVariant(text(toString(AppPrefs(defaults_).popoverLayout())));
                                },
                                [this](QVariant value) {
                                    const auto choice = fromString<PopoverLayoutPreference>(value.toString().toStdString())
                                                            .value_or(PopoverLayoutPreference::automatic);
                                    layoutPref_ = choice;
                                    if (chooseLayout_) chooseLayout_(choice);
                                    else defaults_->set(AppPrefs::popoverLayoutKey, std::string(toString(choice)));
                                }},
                               200);
    menuCard->add(makeRow("Vazadar menu layout",
                          "Automatic uses a connected keypad, otherwise your paired phone\u2019s orientation.", layout_));
    column->addWidget(new Section_(QStringLiteral("Vazadar menu"), std::nullopt, menuCard, this));
    column->addStretch(1);

    // Settings change on other threads too (an outside edit read again): followed on this one.
    defaultsObserver_ = defaults_->addObserver([this](const std::string&) { followLater_.requestFromAnyThread(); });
    setStateColours(stateColours_);
    refresh();
}

AppearanceTab::~AppearanceTab() {
    defaults_->removeObserver(defaultsObserver_);
    // The legend's orbs go before their provider.
    for (auto* cell : legend_) delete cell;
    legend_.clear();
}

QWidget* AppearanceTab::makeColourEditor(const ColourWell::Picker& picker) {
    auto* editor = new QWidget;
    auto* stack = new QVBoxLayout(editor);
    stack->setContentsMargins(20, 0, 20, 16);
    stack->setSpacing(8);
    for (size_t i = 0; i < colourRowTexts.size(); ++i) {
        const auto& texts = colourRowTexts[i];
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* well = new ColourWell(QString::fromUtf8(texts.accessibleName), picker);
        well->onPick = [this, i](const QColor& colour) { pickColour(i, colour); };
        auto* labels = new QWidget;
        labels->setFixedWidth(260);
        auto* labelColumn = new QVBoxLayout(labels);
        labelColumn->setContentsMargins(0, 0, 0, 0);
        labelColumn->setSpacing(1);
        labelColumn->addWidget(new KitText(QString::fromUtf8(texts.title), {11.5, QFont::Medium}, [](const Theme& t) { return t.text; }));
        if (texts.caption) {
            auto* caption = new KitText(QString::fromUtf8(texts.caption), {10.5}, [](const Theme& t) { return t.faint; });
            caption->setWordWrap(true);
            labelColumn->addWidget(caption);
        }
        auto* hex = new KitText(QString(), {10.5, QFont::Normal, true}, [](const Theme& t) { return t.dim; });
        line->addWidget(well, 0, Qt::AlignTop);
        line->addWidget(labels, 0, Qt::AlignTop);
        line->addWidget(hex, 0, Qt::AlignTop);
        line->addStretch(1);
        stack->addLayout(line);
        colourRows_[i] = {well, hex};
    }
    stack->addSpacing(2);
    auto* note = new KitText(QStringLiteral("Error always stays red."), {11.5}, [](const Theme& t) { return t.dim; });
    note->setWordWrap(true);
    stack->addWidget(note);
    stack->addSpacing(2);
    reset_ = new SettingsButton(QStringLiteral("Reset to default"), SettingsButtonKind::secondary, {.small = true});
    connect(reset_, &QAbstractButton::clicked, this, [this] { resetColours(); });
    stack->addWidget(reset_, 0, Qt::AlignLeft);
    return editor;
}

void AppearanceTab::pickColour(size_t row, const QColor& colour) {
    if (row >= colourRows_.size() || !colour.isValid()) return;
    // Extended sRGB keeps its components as they are (clamped below); every other model is
    // converted to sRGB first.
    const QColor rgb = colour.spec() == QColor::ExtendedRgb ? colour : colour.toRgb();
    if (!rgb.isValid()) return;
    const uint32_t value = Rules::colourValue(rgb.redF(), rgb.greenF(), rgb.blueF());
    const auto next = Rules::pick(stateColours_, StateColours::stateNames()[row], value);
    if (!next) return;
    defaults_->set(Key::stateColours, next->dictionaryRepresentation());
    setStateColours(*next);
}

void AppearanceTab::resetColours() {
    defaults_->remove(Key::stateColours);
    setStateColours(StateColours::defaults());
}

void AppearanceTab::setStateColours(const StateColours& colours) {
    stateColours_ = colours;
    const auto& names = StateColours::stateNames();
    for (size_t i = 0; i < colourRows_.size(); ++i) {
        const uint32_t value = colours.colour(names[i]).value_or(0);
        colourRows_[i].well->setColour(QColor::fromRgb(QRgb(value | 0xFF000000u)));
        colourRows_[i].hex->setText(QString::fromStdString(StateColours::hexString(value)));
    }
    reset_->setEnabled(!(colours == StateColours::defaults()));
    showDependents();
}

void AppearanceTab::showDependents() {
    const auto colouring = AppPrefs(defaults_).colourKeysBy();
    const bool byState = colouring == ColourKeysBy::state;
    editor_->setVisible(byState);
    oneAlarm_->setEnabled(!byState);
    oneAlarmRow_->caption()->setText(text(Rules::oneAlarmCaption(colouring)));
    noGlyphHint_->setVisible(Rules::noGlyphHintShown(colouring, Rules::glyphStyle(storedGlyphs(*defaults_))));
    const auto keyStyle = storedKeyStyle(*defaults_);
    const auto palette = Rules::legendPalette(colouring, stateColours_);
    for (auto* cell : legend_) cell->setLook(keyStyle, palette);
}

void AppearanceTab::syncLayout() {
    const auto current = AppPrefs(defaults_).popoverLayout();
    if (current == layoutPref_) return;
    layoutPref_ = current;
    layout_->refresh();
}

void AppearanceTab::refresh() {
    keyStyle_->refresh();
    desktopTypeface_->refresh();
    keypadTypeface_->refresh();
    const double brightness = defaults_->number(Key::brightness).value_or(Key::Default::brightness);
    {
        const QSignalBlocker quiet(brightness_);
        brightness_->setValue(int(std::lround(std::clamp(brightness, 0.3, 1.0) * 1000)));
    }
    brightnessText_->setText(QString::fromStdString(Rules::brightnessText(brightness)));
    colourKeysBy_->refresh();
    {
        const QSignalBlocker quiet(oneAlarm_);
        oneAlarm_->setChecked(defaults_->boolean(Key::oneAlarmColour).value_or(Key::Default::oneAlarmColour));
    }
    glyphs_->refresh();
    layout_->refresh();
    showDependents();
}

void AppearanceTab::followDefaults() {
    const auto stored = StateColours::fromDictionary(defaults_->dictionary(Key::stateColours));
    if (!(stored == stateColours_)) setStateColours(stored);
    syncLayout();
    refresh();
}

bool AppearanceTab::event(QEvent* event) {
    if (event->type() == Theme::changeEventType() || event->type() == QEvent::Polish) styleSlider();
    return QWidget::event(event);
}

void AppearanceTab::styleSlider() {
    const Theme theme = Theme::of(this);
    brightness_->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
                       "QSlider::sub-page:horizontal { border-radius: 2px; background: %2; }"
                       "QSlider::handle:horizontal { width: 14px; margin: -5px 0; border-radius: 7px; background: %3;"
                       " border: 1px solid %4; }")
            .arg(theme.recessed().name(QColor::HexArgb), theme.gold.name(), theme.text.name(), theme.hairStrong.name(QColor::HexArgb)));
}

void AppearanceTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncLayout();
    orbs_->setVisible(true);
    orbs_->refresh(true);
}

void AppearanceTab::hideEvent(QHideEvent* event) {
    orbs_->setVisible(false);
    QWidget::hideEvent(event);
}

}  // namespace vazadar
