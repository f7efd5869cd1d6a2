#include "Vazadar/VazadarUI/Services/Features/FeaturesPane.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Services/Client/ServicesClient.hpp"
#include "Vazadar/VazadarApp/Services/Features/FeaturesPaneModel.hpp"
#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/Hairline.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/Section_.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsDisclosure.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/StatusDot.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Services/Features/DiagnosticLineView.hpp"

namespace vazadar {

namespace {

const std::vector<ServicesFeature> featureOrder(allServicesFeatures.begin(), allServicesFeatures.end());

QColor toneColour(FeatureStatusTone tone, const Theme& theme) {
    switch (tone) {
        case FeatureStatusTone::on: return theme.gold;
        case FeatureStatusTone::off: return theme.faint;
        case FeatureStatusTone::attention: return theme.terra;
        case FeatureStatusTone::problem: return theme.oxblood;
    }
    return theme.faint;
}

KitText* dimText(const QString& text, QWidget* parent) {
    auto* label = new KitText(text, {11.5}, [](const Theme& t) { return t.dim; }, parent);
    label->setWraps(true);
    return label;
}

QString q(const std::string& text) { return QString::fromStdString(text); }

std::string socketPath() {
    auto folder = ServicesClient::socketURL();
    return folder ? (*folder / "vazadar.sock").string() : std::string();
}

}  // namespace

FeaturesPane::FeaturesPane(Context context, QWidget* parent) : QWidget(parent), context_(std::move(context)) {
    setObjectName("FeaturesPane");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Every change the client publishes redraws the pane once, after the change.
    observer_ = context_.client->addObserver([this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) renderSoon();
    });
    render();
}

void FeaturesPane::renderSoon() {
    if (renderQueued_) return;
    renderQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        renderQueued_ = false;
        render();
    });
}

// The status dots take their colours from the theme: a new theme draws them again.
bool FeaturesPane::event(QEvent* event) {
    if (event->type() == Theme::changeEventType()) renderSoon();
    return QWidget::event(event);
}

FeaturesPane::~FeaturesPane() {
    context_.client->removeObserver(observer_);
    if (observing_) context_.client->stopObserving();
}

void FeaturesPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (observing_) return;
    observing_ = true;
    context_.client->startObserving();
}

void FeaturesPane::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!observing_) return;
    observing_ = false;
    context_.client->stopObserving();
}

void FeaturesPane::render() {
    const auto& client = *context_.client;
    const auto model = FeaturesPaneModel::build(client.features(), client.lastError(), socketPath(), featureOrder);
    auto* content = new QWidget(this);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(20);
    stack->addWidget(header());
    // The attention panel's place; its requests come with the attention panel.
    auto* attention = new QWidget(content);
    attention->setObjectName("AttentionPanelSlot");
    stack->addWidget(attention);
    stack->addWidget(featuresSection(model.rows, model.connectionText));
    stack->addWidget(openSection());
    stack->addWidget(new Section_("Local usage export", std::nullopt,
                                  new FeaturesUsageSection(context_.client, context_.chooseFile, saveProblem_,
                                                           [this, alive = std::weak_ptr<bool>(alive_)](QString problem) {
                                                               if (alive.expired()) return;
                                                               saveProblem_ = problem;
                                                               render();
                                                           }),
                                  content));
    stack->addWidget(diagnosticsSection(model.rows));
    stack->addWidget(advancedSection(model.advanced));
    stack->addStretch(1);
    if (content_) {
        // Out of the pane at once; deleted later, since a control of it may be calling here.
        layout_->removeWidget(content_);
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = content;
    layout_->addWidget(content_);
}

QWidget* FeaturesPane::header() {
    auto* box = new QWidget;
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto* connect = new SettingsButton("Connect Claude Code / Codex", SettingsButtonKind::primary, {.large = true}, box);
    connect->setObjectName("ConnectAgents");
    connect->setAccessibleName(connect->text());
    QObject::connect(connect, &QAbstractButton::clicked, this, [this] { open(ServicesWindowKind::connections); });
    stack->addWidget(connect, 0, Qt::AlignLeft);
    auto* caption = dimText("Lets your agents use Shared Memory, Crosstalk and Spawn.", box);
    caption->setContentsMargins(2, 0, 0, 0);
    stack->addWidget(caption);
    return box;
}

QWidget* FeaturesPane::featuresSection(const std::vector<FeatureRowModel>& rows,
                                       const std::optional<std::string>& connectionText) {
    auto* box = new QWidget;
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* card = new Card(0, box);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) card->add(new Hairline(14, card));
        card->add(featureRow(rows[i], card));
        if (confirmation_ && confirmation_->feature == rows[i].feature) card->add(confirmationBlock(*confirmation_, card));
    }
    stack->addWidget(card);
    if (connectionText) {
        auto* text = dimText(q(*connectionText), box);
        text->setObjectName("ConnectionText");
        text->setContentsMargins(2, 0, 0, 0);
        stack->addWidget(text);
    }
    return new Section_("Features", std::nullopt, box);
}

QWidget* FeaturesPane::featureRow(const FeatureRowModel& model, QWidget* parent) {
    auto* row = new Row(q(model.title), q(model.caption), parent);
    row->setObjectName(q("FeatureRow." + std::string(toString(model.feature))));
    auto* status = new QWidget(row);
    auto* statusLine = new QHBoxLayout(status);
    statusLine->setContentsMargins(0, 0, 0, 0);
    statusLine->setSpacing(6);
    auto* dot = new StatusDot(toneColour(model.tone, Theme::of(parent)), 7, false, status);
    statusLine->addWidget(dot);
    auto* text = new KitText(q(model.statusText), {11.5}, [](const Theme& t) { return t.dim; }, status);
    text->setObjectName("StatusText");
    statusLine->addWidget(text);
    status->setAccessibleName(q(model.title + " status: " + model.statusText));
    row->addTrailing(status);
    auto* toggle = new GoldSwitch(q(model.title), model.toggleOn, row);
    toggle->setObjectName("FeatureSwitch");
    connect(toggle, &QAbstractButton::clicked, this, [this, toggle, model](bool on) {
        // The switch shows what the services report; a new answer moves it.
        toggle->setChecked(model.toggleOn);
        this->toggle(model, on);
    });
    row->addTrailing(toggle);
    return row;
}

QWidget* FeaturesPane::confirmationBlock(const DisableConfirmation& confirmation, QWidget* parent) {
    auto* block = new QWidget(parent);
    block->setObjectName("DisableConfirmation");
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(14, 0, 14, 12);
    stack->setSpacing(8);
    stack->addWidget(new KitText(q(confirmation.title), {13, QFont::DemiBold}, [](const Theme& t) { return t.text; }, block));
    for (const auto& line : confirmation.workLines) stack->addWidget(dimText(q("\u2022 " + line), block));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto add = [&](const std::string& title, bool destructive, const char* name, std::vector<FeaturesIntent> intents) {
        auto* button = new SettingsButton(q(title), SettingsButtonKind::secondary, {.large = true, .destructive = destructive}, block);
        button->setObjectName(name);
        connect(button, &QAbstractButton::clicked, this, [this, intents] { choose(intents); });
        buttons->addWidget(button);
    };
    add(confirmation.cancelTitle, true, "CancelWorkAndTurnOff", confirmation.cancelIntents());
    add(confirmation.finishTitle, false, "TurnOffLetWorkFinish", confirmation.finishIntents());
    add(confirmation.keepTitle, false, "KeepOn", {});
    buttons->addStretch(1);
    stack->addLayout(buttons);
    return block;
}

QWidget* FeaturesPane::openSection() {
    auto* card = new Card(0);
    const ServicesWindowKind kinds[] = {ServicesWindowKind::sharedMemory, ServicesWindowKind::crosstalk,
                                        ServicesWindowKind::spawn};
    bool first = true;
    for (auto kind : kinds) {
        if (!first) card->add(new Hairline(14, card));
        first = false;
        const QString title = q(ServicesWindowKinds::title(kind));
        auto* row = new Row(title, q(ServicesWindowKinds::caption(kind)), card);
        row->setObjectName(q("OpenRow." + std::string(toString(kind))));
        const int count = context_.badgeCount ? context_.badgeCount(kind) : 0;
        auto* badge = new KitText(badgeText(count), {11.5, QFont::DemiBold}, [](const Theme& t) { return t.terraText; }, row);
        badge->setObjectName("AttentionBadge");
        badge->setAccessibleName(count > 0 ? QString::number(count) + " waiting" : QString("Nothing waiting"));
        row->addTrailing(badge);
        auto* button = new SettingsButton("Open " + title + QString::fromUtf8("\u2026"), SettingsButtonKind::secondary,
                                          {.large = true}, row);
        button->setObjectName("OpenWindow");
        button->setAccessibleName(button->text());
        connect(button, &QAbstractButton::clicked, this, [this, kind] { open(kind); });
        row->addTrailing(button);
        card->add(row);
    }
    return new Section_("Open", std::nullopt, card);
}

QWidget* FeaturesPane::diagnosticsSection(const std::vector<FeatureRowModel>& rows) {
    auto* card = new Card(0);
    for (const auto& row : rows) {
        auto* lines = DiagnosticLineView::column(row.diagnostics, 4);
        auto* group = new SettingsDisclosure(q(row.title), lines, card);
        group->setContentsMargins(14, 8, 14, 8);
        group->setOpen(diagnosticsOpen_[row.feature]);
        connect(group->toggle(), &QAbstractButton::toggled, this,
                [this, feature = row.feature](bool open) { diagnosticsOpen_[feature] = open; });
        card->add(group);
    }
    return new Section_("Diagnostics", std::nullopt, card);
}

QWidget* FeaturesPane::advancedSection(const std::vector<FeatureDiagnosticLine>& lines) {
    auto* group = new SettingsDisclosure("Advanced", DiagnosticLineView::column(lines, 4));
    group->setObjectName("Advanced");
    group->setOpen(showAdvanced_);
    connect(group->toggle(), &QAbstractButton::toggled, this, [this](bool open) { showAdvanced_ = open; });
    return group;
}

QString FeaturesPane::badgeText(int count) {
    if (count < 1) return {};
    return count < 10 ? QString::number(count) : QString("9+");
}

void FeaturesPane::toggle(const FeatureRowModel& row, bool on) {
    auto decision = FeaturesPaneModel::toggleDecision(row.feature, on, context_.client->features());
    if (decision.confirm) {
        confirmation_ = decision.confirm;
        render();
        return;
    }
    confirmation_.reset();
    render();
    apply(std::move(decision.intents), context_.client);
}

void FeaturesPane::choose(std::vector<FeaturesIntent> intents) {
    confirmation_.reset();
    renderSoon();
    apply(std::move(intents), context_.client);
}

void FeaturesPane::apply(std::vector<FeaturesIntent> intents, std::shared_ptr<ServicesClient> client,
                         std::function<void()> done) {
    if (intents.empty()) {
        if (done) done();
        return;
    }
    const FeaturesIntent intent = intents.front();
    intents.erase(intents.begin());
    auto next = [intents = std::move(intents), client, done = std::move(done)]() mutable {
        apply(std::move(intents), client, std::move(done));
    };
    const JSONValue key(toString(intent.feature));
    if (intent.kind == FeaturesIntent::Kind::cancelAcceptedWork) {
        client->call("features.cancel_accepted_work", {{"feature_key", key}},
                     [next = std::move(next)](ServicesClient::Result) mutable { next(); });
        return;
    }
    client->call("features.set_enabled", {{"feature_key", key}, {"enabled", JSONValue(intent.enabled)}},
                 [client, next = std::move(next)](ServicesClient::Result) mutable {
                     client->refreshFeatures(std::move(next));
                 });
}

void FeaturesPane::open(ServicesWindowKind kind) {
    if (context_.windows.registry) ServicesWindows::openServicesWindow(kind, context_.windows);
}

}  // namespace vazadar
