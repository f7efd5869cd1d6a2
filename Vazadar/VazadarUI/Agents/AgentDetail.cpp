#include "Vazadar/VazadarUI/Agents/AgentDetail.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "Vazadar/VazadarApp/Agents/AgentColourCard.hpp"
#include "Vazadar/VazadarApp/Agents/AgentIntegrationCard.hpp"
#include "Vazadar/VazadarApp/Agents/AgentNotices.hpp"
#include "Vazadar/VazadarApp/Agents/HueRingGeometry.hpp"
#include "Vazadar/VazadarUI/Agents/AgentsPageStyle.hpp"
#include "Vazadar/VazadarUI/Agents/CalloutCard.hpp"
#include "Vazadar/VazadarUI/Agents/HueRing.hpp"
#include "Vazadar/VazadarUI/Kit/AgentOrbMark.hpp"
#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/Hairline.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/SectionHeading.hpp"
#include "Vazadar/VazadarUI/Kit/Section_.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsMenu.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/StatusRow.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "VazadarContracts/Session/StatusCopy.hpp"

namespace vazadar {

namespace {

using S = AgentsPageStyle;
const auto textColour = [](const Theme& t) { return t.text; };
const auto dimColour = [](const Theme& t) { return t.dim; };
const auto faintColour = [](const Theme& t) { return t.faint; };
const auto secondaryColour = [](const Theme& t) { return t.secondaryText(); };

AgentDescriptor withSpec(AgentDescriptor descriptor, const AdapterPaletteSpec& spec) {
    descriptor.palette = spec;
    return descriptor;
}

QWidget* wrap(QLayout* layout) {
    auto* box = new QWidget;
    box->setLayout(layout);
    return box;
}

}  // namespace

AgentDetail::AgentDetail(AgentPaneModel agent, const AgentsModel& model, Context context, QWidget* parent)
    : QWidget(parent), agent_(std::move(agent)), model_(model), context_(std::move(context)) {
    setObjectName(QStringLiteral("AgentDetail"));
    build();
}

void AgentDetail::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(header());
    if (!agent_.enabled)
        column->addWidget(S::text("Off: its sessions stay off the keypad and out of the menu. What it installed stays "
                                  "installed.",
                                  11.5, dimColour, QFont::Normal, false, true));
    const auto card = AgentColourCard::make(agent_, draftHue_);
    auto* colour = new Card(14);
    colour->add(colourCard());
    column->addWidget(colourSection_ = new Section_(QStringLiteral("Colour"),
                                   card.showsAdapterBadge ? QStringLiteral("Adapter colours") : QStringLiteral("base hue"),
                                   colour));

    std::vector<SettingsMenu::Option> styles{{QVariant(QString()), QStringLiteral("Same as Appearance")},
                                             {QVariant(QStringLiteral("frosted")), QStringLiteral("Frosted")}};
    for (auto theme : characterThemes())
        styles.emplace_back(QVariant(S::q(std::string(toString(theme)))), S::q(std::string(displayName(theme))));
    const auto kind = agent_.id();
    auto actions = context_.actions;
    const QString current = agent_.keyStyle ? S::q(std::string(toString(*agent_.keyStyle))) : QString();
    auto* menu = new SettingsMenu(QStringLiteral("Key style"), std::move(styles),
                                  {[current] { return QVariant(current); },
                                   [actions, kind](QVariant value) {
                                       const auto raw = value.toString().toStdString();
                                       actions.setKeyStyle(kind, raw.empty() ? std::nullopt : fromString<KeypadTheme>(raw));
                                   }},
                                  200);
    auto* styleRow = new Row(QStringLiteral("Style"),
                             QStringLiteral("This agent's keys and tiles use this style. Same as Appearance follows "
                                            "Settings, Appearance."));
    styleRow->addTrailing(menu);
    auto* styleCard = new Card(0);
    styleCard->add(styleRow);
    column->addWidget(new Section_(QStringLiteral("Key style"), std::nullopt, styleCard));

    if (agent_.descriptor.capabilities.contains(AgentCapabilities::hookIntegration)) {
        auto* integration = new Card(0);
        integration->add(integrationCard());
        column->addWidget(new Section_(QStringLiteral("Integration"), std::nullopt, integration));
    }
    if (kind == AgentKind::antigravity)
        column->addWidget(S::text(
            "Conversations come from the local Antigravity desktop app, with live text. A tap opens that conversation in "
            "Antigravity. Supported questions can be answered from the keypad. If an Antigravity update changes how it "
            "talks to Vazadar, live text and keypad answers stop until Vazadar catches up. Other requests stay in "
            "Antigravity.",
            11.5, dimColour, QFont::Normal, false, true));
    if (kind == AgentKind::kimiCode)
        column->addWidget(S::text(
            "Sessions come from Kimi Code's files on this computer, with live text. A tap brings the session's terminal "
            "or Kimi window to the front. Keypad answers work only for sessions in Kimi's own server (kimi web, kimi rc, "
            "or a terminal session handed over with /rc); every other Kimi session shows its state, and you answer it on "
            "the computer. Kimi's server API is experimental: if a Kimi update changes it, keypad answers stop until "
            "Vazadar catches up, and sessions still show.",
            11.5, dimColour, QFont::Normal, false, true));
    if (kind == AgentKind::codex) {
        auto* waiting = new QVBoxLayout;
        waiting->setContentsMargins(14, 9, 14, 9);
        waiting->setSpacing(6);
        waiting->addWidget(S::text("Waiting comes from Codex itself: a key shows waiting only while Codex really asks you.",
                                   11, dimColour, QFont::Normal, false, true));
        waiting->addWidget(S::text("Supported desktop Codex questions can be answered from the keypad. Other answers "
                                   "stay on screen.",
                                   11, dimColour, QFont::Normal, false, true));
        waiting->addWidget(S::text("Terminal engine address", 10, textColour, QFont::DemiBold, true));
        waiting->addWidget(S::text("Blank covers the default shared daemon. Desktop chats are read from the running "
                                   "Codex app automatically. Unreachable or incompatible engines show activity only.",
                                   11, dimColour, QFont::Normal, false, true));
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("CodexEngineAddress"));
        field->setPlaceholderText(QStringLiteral("unix:///path/to/socket or ws://127.0.0.1:port"));
        if (auto defaults = context_.defaults) {
            field->setText(S::q(defaults->string("codexApprovalEndpoint").value_or("")));
            QObject::connect(field, &QLineEdit::textEdited, field, [defaults](const QString& text) {
                defaults->set("codexApprovalEndpoint", JSON(text.toStdString()));
            });
        }
        waiting->addWidget(field);
        waiting->addWidget(S::text("Restart Vazadar after changing this address. Vazadar never starts or resumes Codex work.",
                                   10, faintColour, QFont::Normal, false, true));
        auto* card = new Card(0);
        card->add(wrap(waiting));
        column->addWidget(new Section_(QStringLiteral("Native waiting"), std::nullopt, card));
    }
    const auto palette = S::palette(AgentColourCard::effectiveSpec(agent_, draftHue_));
    if (!agent_.sources.empty()) {
        auto* sources = new Card(0);
        const QColor accent = S::glow(*palette, SessionActivity::thinking);
        for (size_t i = 0; i < agent_.sources.size(); ++i) {
            if (i) sources->add(new Hairline(14));
            const auto& source = agent_.sources[i];
            sources->add(new StatusRow(S::q(source.title), S::q(source.path), S::q(source.value), source.ok,
                                       source.neutral, accent));
        }
        column->addWidget(new Section_(QStringLiteral("Sources"), std::nullopt, sources));
    }
    if (!agent_.notes.empty()) {
        auto* notes = new Card(14);
        for (const auto& note : agent_.notes) notes->add(S::text(note, 11.5, dimColour, QFont::Normal, false, true));
        notes->stack()->setSpacing(7);
        column->addWidget(new Section_(QStringLiteral("Registration notes"), std::nullopt, notes));
    }
    addNotices(column);
    const auto privacy = AgentNotices::privacyNote(agent_);
    if (!privacy.empty()) column->addWidget(S::text(privacy, 11.5, faintColour, QFont::Normal, false, true));
    column->addStretch(1);
}

QWidget* AgentDetail::header() {
    const auto& d = agent_.descriptor;
    auto* panel = new TintedPanel({14, theme().surface, theme().hair, 1});
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(14);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(5);
    labels->addWidget(S::text(d.displayName, 22, textColour, QFont::DemiBold));
    labels->addWidget(S::text(std::string(d.origin == AgentOrigin::builtIn ? "Built-in" : "External") +
                                  "  \u00B7  adapter " + d.version,
                              12, secondaryColour, QFont::Normal, true));
    auto* report = new SettingsButton(QStringLiteral("Report adapter issue"), SettingsButtonKind::secondary, {.small = true});
    report->setObjectName(QStringLiteral("ReportAdapterIssue"));
    QObject::connect(report, &QAbstractButton::clicked, report, [actions = context_.actions, agent = agent_] {
        actions.reportIssue(agent);
    });
    labels->addSpacing(4);
    labels->addWidget(report, 0, Qt::AlignLeft);
    row->addLayout(labels);
    row->addStretch(1);
    const auto spec = AgentColourCard::effectiveSpec(agent_, draftHue_);
    for (auto [activity, label] : {std::pair{SessionActivity::thinking, "Thinking"},
                                   std::pair{SessionActivity::waitingPermission, "Waiting"},
                                   std::pair{SessionActivity::done, "Done"}}) {
        auto* orb = new QVBoxLayout;
        orb->setSpacing(4);
        auto* mark = new AgentOrbMark(withSpec(d, spec), activity, 34, context_.orbs);
        headerOrbs_.emplace_back(mark, activity);
        orb->addWidget(mark, 0, Qt::AlignHCenter);
        orb->addWidget(S::text(label, 9, faintColour, QFont::Normal, true), 0, Qt::AlignHCenter);
        row->addLayout(orb);
    }
    panel->setAccessibleName(S::q("Working, waiting and done orbs in " + d.displayName + "'s colours"));
    return panel;
}

QWidget* AgentDetail::colourCard() {
    const auto card = AgentColourCard::make(agent_, draftHue_);
    const auto spec = AgentColourCard::effectiveSpec(agent_, draftHue_);
    const auto palette = S::palette(spec);
    const double shown = spec.resolvedBaseHue();
    auto* box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    ring_ = new HueRing({shown, agent_.descriptor.palette.resolvedBaseHue(), agent_.descriptor.palette,
                         HueRingGeometry::knobColour(*palette)},
                        150, [this](double hue) { drag(hue); }, [this](double hue) { commit(hue); });
    top->addWidget(ring_, 0, Qt::AlignTop);
    auto* side = new QVBoxLayout;
    side->setSpacing(9);
    auto* readout = new QHBoxLayout;
    readout->setSpacing(6);
    const QColor thinkingTag = S::tag(*palette, SessionActivity::thinking, theme());
    readout_ = S::text(fmt::format("{:.0f}\u00B0", shown), 20, [thinkingTag](const Theme&) { return thinkingTag; },
                       QFont::DemiBold, true);
    readoutDefault_ = S::text(AgentColourCard::defaultText(agent_, draftHue_), 10.5, faintColour, QFont::Normal, true);
    readout->addWidget(readout_, 0, Qt::AlignBaseline);
    readout->addWidget(readoutDefault_, 0, Qt::AlignBaseline);
    readout->addStretch(1);
    side->addLayout(readout);
    const bool stateColours = AgentColourCard::hasStateColours(agent_);
    for (auto [activity, label] : {std::pair{SessionActivity::thinking, std::string("Working")},
                                   std::pair{SessionActivity::waitingPermission, std::string("Waiting")},
                                   std::pair{SessionActivity::waitingQuestion, std::string("Question")},
                                   std::pair{SessionActivity::done, std::string("Done")},
                                   std::pair{SessionActivity::error, card.errorSwatchTitle}}) {
        auto* swatch = new QHBoxLayout;
        swatch->setContentsMargins(0, 0, 0, 0);
        swatch->setSpacing(8);
        const QColor fill = S::glow(*palette, activity);
        auto* chip = new TintedPanel({3, fill, theme().isDark ? QColor(255, 255, 255, 31) : QColor(0, 0, 0, 36), 0.5});
        chip->setFixedSize(22, 12);
        swatch->addWidget(chip);
        auto* name = S::text(label, 11.5, textColour, QFont::Medium);
        name->setMinimumWidth(62);
        swatch->addWidget(name);
        auto* hex = S::text(fmt::format("#{:06x}", fill.rgb() & 0xFFFFFF), 10.5, dimColour, QFont::Normal, true);
        swatches_.push_back({activity, chip, hex});
        swatch->addWidget(hex);
        if (activity == SessionActivity::error && !stateColours)
            swatch->addWidget(S::text("fixed", 10.5, faintColour));
        swatch->addStretch(1);
        auto* holder = wrap(swatch);
        if (auto caption = AgentColourCard::swatchCaption(agent_, activity)) holder->setToolTip(S::q(*caption));
        side->addWidget(holder);
    }
    auto* reset = new SettingsButton(S::q(card.resetTitle), SettingsButtonKind::secondary, {.small = true});
    reset->setEnabled(agent_.userHue || draftHue_);
    QObject::connect(reset, &QAbstractButton::clicked, reset, [this] {
        draftHue_.reset();
        context_.actions.setHue(agent_.id(), std::nullopt);
    });
    side->addSpacing(2);
    side->addWidget(reset, 0, Qt::AlignLeft);
    top->addLayout(side);
    top->addStretch(1);
    box->addLayout(top);
    if (card.caption) box->addWidget(caption_ = S::text(*card.caption, 11.5, dimColour, QFont::Normal, false, true));
    for (auto [symbol, hint] : {std::pair{"circle.slash", "346\u00B0 to 76\u00B0 is kept for errors; the ring skips it."},
                                std::pair{"arrow.left.and.right", "Near the tick at 210\u00B0 the waiting colour changes side."}}) {
        auto* line = new QHBoxLayout;
        line->setSpacing(7);
        line->addWidget(S::symbol(symbol, 9.5, theme().faint), 0, Qt::AlignTop);
        line->addWidget(S::text(hint, 11.5, dimColour, QFont::Normal, false, true), 1);
        box->addLayout(line);
    }
    return wrap(box);
}

Theme AgentDetail::theme() const { return context_.theme ? *context_.theme : Theme::of(this); }

void AgentDetail::drag(double hue) {
    draftHue_ = hue;
    const auto spec = AgentColourCard::effectiveSpec(agent_, draftHue_);
    const auto palette = S::palette(spec);
    auto values = ring_->values();
    values.hue = spec.resolvedBaseHue();
    values.knobColour = HueRingGeometry::knobColour(*palette);
    ring_->setValues(values);
    readout_->setText(S::q(fmt::format("{:.0f}\u00B0", values.hue)));
    readoutDefault_->setText(S::q(AgentColourCard::defaultText(agent_, draftHue_)));
    // The card model, the swatches and the header orbs follow the draft; the ring keeps the pointer.
    const auto card = AgentColourCard::make(agent_, draftHue_);
    if (colourSection_ && colourSection_->heading()->trailing())
        colourSection_->heading()->trailing()->setText(card.showsAdapterBadge ? QStringLiteral("Adapter colours")
                                                                              : QStringLiteral("base hue"));
    if (caption_ && card.caption) caption_->setText(S::q(*card.caption));
    const bool dark = theme().isDark;
    for (auto& swatch : swatches_) {
        const QColor fill = S::glow(*palette, swatch.activity);
        swatch.chip->setLook({3, fill, dark ? QColor(255, 255, 255, 31) : QColor(0, 0, 0, 36), 0.5});
        swatch.hex->setText(S::q(fmt::format("#{:06x}", fill.rgb() & 0xFFFFFF)));
    }
    for (auto& [mark, activity] : headerOrbs_) {
        auto* fresh = new AgentOrbMark(withSpec(agent_.descriptor, spec), activity, 34, context_.orbs);
        if (auto* layout = mark->parentWidget() ? mark->parentWidget()->layout() : nullptr) {
            if (auto* item = layout->replaceWidget(mark, fresh, Qt::FindChildrenRecursively)) delete item;
        }
        mark->hide();
        mark->deleteLater();
        mark = fresh;
    }
}

void AgentDetail::commit(double hue) {
    draftHue_.reset();
    context_.actions.setHue(agent_.id(), AgentColourCard::committedHue(agent_, hue));
}

QWidget* AgentDetail::integrationCard() {
    const auto card = AgentIntegrationCard::make(agent_);
    const auto palette = S::palette(AgentColourCard::effectiveSpec(agent_, draftHue_));
    const Theme theme = this->theme();
    auto* box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* status = new QHBoxLayout;
    status->setContentsMargins(14, 12, 14, 12);
    status->setSpacing(12);
    QColor glow = S::glow(*palette, agent_.installNeedsAttention() ? SessionActivity::waitingPermission : SessionActivity::thinking);
    glow.setAlphaF(theme.isDark ? 0.16 : 0.18);
    auto* icon = new TintedPanel({17, glow, glow, 0});
    icon->setFixedSize(34, 34);
    auto* iconLayout = new QHBoxLayout(icon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(S::symbol(card.symbol, 13,
                                         S::tag(*palette, card.symbolWaiting ? SessionActivity::waitingPermission
                                                                             : SessionActivity::thinking,
                                                theme)),
                          0, Qt::AlignCenter);
    status->addWidget(icon);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(3);
    labels->addWidget(S::text(card.title, 13, textColour, QFont::DemiBold));
    const auto hint = agent_.installHint();
    if (!hint.empty()) labels->addWidget(S::text(hint, 10.5, dimColour, QFont::Normal, true, true));
    status->addLayout(labels, 1);
    status->addSpacing(8);
    auto* install = new SettingsButton(S::q(card.installTitle), SettingsButtonKind::secondary, {.small = true});
    install->setObjectName(QStringLiteral("InstallIntegration"));
    install->setEnabled(card.installEnabled);
    QObject::connect(install, &QAbstractButton::clicked, install, [actions = context_.actions, kind = agent_.id()] {
        actions.install(kind);
    });
    status->addWidget(install);
    if (card.removeShown) {
        auto* remove = new SettingsButton(QStringLiteral("Remove"), SettingsButtonKind::secondary,
                                          {.small = true, .destructive = true});
        remove->setObjectName(QStringLiteral("RemoveIntegration"));
        remove->setEnabled(card.removeEnabled);
        QObject::connect(remove, &QAbstractButton::clicked, remove, [actions = context_.actions, kind = agent_.id()] {
            actions.uninstall(kind);
        });
        status->addWidget(remove);
    }
    box->addLayout(status);
    if (!agent_.files.empty()) {
        box->addWidget(new Hairline(14));
        auto* files = new QVBoxLayout;
        files->setContentsMargins(14, 10, 14, 10);
        files->setSpacing(4);
        KitText::Style heading{10, QFont::DemiBold, true, 1.2};
        files->addWidget(new KitText(S::q(card.filesHeading), heading, faintColour));
        for (const auto& line : agent_.files) {
            auto* text = S::text(line, 10, dimColour, QFont::Normal, true);
            text->setTextInteractionFlags(Qt::NoTextInteraction);
            files->addWidget(text);
        }
        box->addLayout(files);
    }
    return wrap(box);
}

void AgentDetail::addNotices(QVBoxLayout* column) {
    const auto palette = S::palette(AgentColourCard::effectiveSpec(agent_, draftHue_));
    const auto actions = context_.actions;
    const auto agent = agent_;
    for (const auto& notice : AgentNotices::make(agent_, model_)) {
        switch (notice.kind) {
            case AgentNotices::Kind::callout: {
                std::function<void()> press;
                switch (notice.callout->button) {
                    case AgentNotices::Button::copyTestCommand:
                        press = [actions] { actions.copy(AgentNotices::hookTestCommand()); };
                        break;
                    case AgentNotices::Button::openCodex: press = [actions] { actions.openApp(AgentKind::codex); }; break;
                    case AgentNotices::Button::allow: press = [actions, agent] { actions.setExternalAllowed(agent, true); }; break;
                    case AgentNotices::Button::none: break;
                }
                column->addWidget(new CalloutCard(*notice.callout, *palette, theme(), press));
                break;
            }
            case AgentNotices::Kind::backgroundSessions: {
                auto* row = new Row(QStringLiteral("Show background sessions"),
                                    QStringLiteral("Agent runs without a window (scheduled or headless) get keys too."));
                auto* toggle = new SettingsSwitch(QStringLiteral("Background sessions"), model_.showBackgroundSessions);
                QObject::connect(toggle, &QAbstractButton::toggled, toggle, [actions](bool on) { actions.setBackgroundSessions(on); });
                row->addTrailing(toggle);
                auto* card = new Card(0);
                card->add(row);
                column->addWidget(new Section_(QStringLiteral("Sessions"), std::nullopt, card));
                break;
            }
            case AgentNotices::Kind::zcodeKeys:
            case AgentNotices::Kind::kimiKeys: {
                const bool zcode = notice.kind == AgentNotices::Kind::zcodeKeys;
                // No settings pane to open here: the caption names what the focus layer needs.
                auto* row = new Row(zcode ? QStringLiteral("Select the exact ZCode task")
                                          : S::q(std::string(StatusCopy::kimiExactSessionTitle)),
                                    S::q(std::string(zcode ? StatusCopy::zcodeTapHelp : StatusCopy::kimiTapHelp)));
                auto* card = new Card(0);
                card->add(row);
                column->addWidget(new Section_(QStringLiteral("Keys"), std::nullopt, card));
                break;
            }
        }
    }
}

}  // namespace vazadar
