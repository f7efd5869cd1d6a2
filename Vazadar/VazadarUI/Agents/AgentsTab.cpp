#include "Vazadar/VazadarUI/Agents/AgentsTab.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Agents/AccessBanner.hpp"
#include "Vazadar/VazadarUI/Agents/AdapterAPIPageView.hpp"
#include "Vazadar/VazadarUI/Agents/AgentDetail.hpp"
#include "Vazadar/VazadarUI/Agents/AgentListRow.hpp"
#include "Vazadar/VazadarUI/Agents/AgentsPageStyle.hpp"
#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/Hairline.hpp"
#include "Vazadar/VazadarUI/Kit/SectionHeading.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

using S = AgentsPageStyle;

QWidget* diagnosticsCard(bool running, const std::optional<HookDiagnosticsReport>& report, bool available,
                         std::function<void()> run) {
    auto* card = new Card(12);
    card->stack()->setSpacing(10);
    auto* button = new SettingsButton(running ? QStringLiteral("Checking\u2026") : QStringLiteral("Check connections"),
                                      SettingsButtonKind::secondary);
    button->setObjectName(QStringLiteral("CheckConnections"));
    button->setEnabled(!running && available);
    if (!available) button->setToolTip(QStringLiteral("The connection check is not available in this version yet."));
    QObject::connect(button, &QAbstractButton::clicked, button, [run] { run(); });
    card->add(button);
    if (report) {
        card->add(S::text("Connection check", 13, [](const Theme& t) { return t.text; }, QFont::DemiBold));
        for (const auto& row : report->rows) {
            const char* verdict = "Unknown";
            QColor colour;
            switch (row.state) {
                case HookDiagnosticState::pass: verdict = "OK"; colour = QColor(52, 199, 89); break;
                case HookDiagnosticState::warning: verdict = "Warning"; colour = QColor(255, 149, 0); break;
                case HookDiagnosticState::fail: verdict = "Failed"; colour = QColor(255, 59, 48); break;
                case HookDiagnosticState::unknown: break;
            }
            const bool unknown = row.state == HookDiagnosticState::unknown;
            card->add(S::text(row.name + ": " + verdict, 11.5,
                              [colour, unknown](const Theme& t) { return unknown ? t.faint : colour; }, QFont::Normal,
                              false, true));
            if (row.detail)
                card->add(S::text(*row.detail, 10.5, [](const Theme& t) { return t.faint; }, QFont::Normal, true, true));
        }
    }
    return card;
}

}  // namespace

AgentsTab::Source AgentsTab::live(std::shared_ptr<AppController> controller) {
    AgentsTabState::Options options;
    options.desktop = AgentsDesktop::standard();
    options.desktop.copy = [](const std::string& text) { QGuiApplication::clipboard()->setText(S::q(text)); };
    // Until the feedback window exists the report goes to the clipboard.
    options.desktop.openFeedback = options.desktop.copy;
    Source source;
    source.state = AgentsTabState::create(std::move(controller), std::move(options));
    source.actions = source.state->actions();
    source.diagnosticsAvailable = false;
    return source;
}

AgentsTab::Source AgentsTab::plain() {
    Source source;
    source.model = [] {
        AgentsModel model;
        for (const auto& descriptor : AgentDescriptor::builtIns()) {
            AgentPaneModel pane;
            pane.descriptor = descriptor;
            pane.enabled = true;
            model.agents.push_back(std::move(pane));
        }
        model.endpointLine = "not listening";
        model.api = AdapterAPIModel::standalone();
        return model;
    };
    source.actions = AgentsActions{};
    return source;
}

AgentsTab::AgentsTab(Source source, Options options, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), options_(std::move(options)) {
    setObjectName(QStringLiteral("AgentsTab"));
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    QPointer<AgentsTab> self(this);
    if (source_.state)
        stateObserver_ = source_.state->addObserver([self] {
            if (self) self->scheduleRebuild();
        });
    if (options_.selection)
        selectionObserver_ = options_.selection->addObserver([self](SettingsSelection::Field field) {
            if (self && field == SettingsSelection::Field::agent) self->scheduleRebuild();
        });
    rebuild();
}

AgentsTab::~AgentsTab() {
    if (stateObserver_) source_.state->removeObserver(stateObserver_);
    if (selectionObserver_) options_.selection->removeObserver(selectionObserver_);
}

bool AgentsTab::event(QEvent* event) {
    // Colours are taken when the page is built: a new theme or a new window builds it again
    // (the old content goes later, so this is safe inside the theme's walk over the children).
    if (content_ && (event->type() == Theme::changeEventType() || event->type() == QEvent::ParentChange)) rebuild();
    return QWidget::event(event);
}

void AgentsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (source_.state && !options_.still) source_.state->refreshTools();
}

const AgentKind& AgentsTab::selected() const {
    return options_.selection ? options_.selection->agent() : localSelection_;
}

void AgentsTab::select(const AgentKind& kind) {
    if (options_.selection)
        options_.selection->select(std::nullopt, kind, std::nullopt, false);
    else {
        localSelection_ = kind;
        scheduleRebuild();
    }
}

void AgentsTab::scheduleRebuild() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QPointer<AgentsTab> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (!self) return;
        self->rebuildPending_ = false;
        self->rebuild();
    }, Qt::QueuedConnection);
}

void AgentsTab::rebuild() {
    if (source_.state) source_.state->refreshFacts();
    model_ = source_.state ? source_.state->model() : source_.model();
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(listColumn(), 0, Qt::AlignTop);
    row->addWidget(rightColumn(), 1);
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    layout_->addWidget(content_);
}

QWidget* AgentsTab::listColumn() {
    const Theme theme = Theme::of(this);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("AgentsListColumn"));
    column->setMinimumWidth(252);
    column->setMaximumWidth(252);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(7);
    const bool api = selected() == AgentsModel::adapterAPISelection();
    const auto* shown = model_.shownAgent(selected());
    const auto actions = source_.actions;
    QPointer<AgentsTab> self(this);
    auto addRows = [&](const std::vector<AgentPaneModel>& panes, bool external) {
        for (size_t i = 0; i < panes.size(); ++i) {
            const auto& pane = panes[i];
            if (i) stack->addWidget(new Hairline(12));
            const bool isSelected = !api && shown && shown->id() == pane.id();
            std::function<void(bool)> toggle = external
                ? std::function<void(bool)>([actions, pane](bool on) { actions.setExternalAllowed(pane, on); })
                : std::function<void(bool)>([actions, kind = pane.id()](bool on) { actions.setEnabled(kind, on); });
            stack->addWidget(new AgentListRow(pane, isSelected, theme, options_.orbs,
                                              [self, kind = pane.id()] {
                                                  if (self) self->select(kind);
                                              },
                                              std::move(toggle)));
        }
    };
    auto* adapters = new SectionHeading(QStringLiteral("Adapters"), S::q(std::to_string(model_.enabledCount()) + " on"));
    adapters->setContentsMargins(4, 0, 4, 0);
    stack->addWidget(adapters);
    addRows(model_.agents, false);
    if (!model_.external.empty()) {
        auto* external =
            new SectionHeading(QStringLiteral("External"), S::q(std::to_string(model_.allowedExternalCount()) + " on"));
        external->setContentsMargins(4, 5, 4, 0);
        stack->addWidget(external);
        addRows(model_.external, true);
    }
    stack->addSpacing(4);
    stack->addWidget(diagnosticsCard(model_.diagnosticsRunning, model_.diagnostics, source_.diagnosticsAvailable,
                                     [actions] { actions.diagnose(); }));
    stack->addSpacing(4);
    auto* build = new SettingsButton(QStringLiteral("Build your own"), SettingsButtonKind::secondary, {.selected = api});
    build->setObjectName(QStringLiteral("BuildYourOwn"));
    QObject::connect(build, &QAbstractButton::clicked, build, [self] {
        if (self) self->select(AgentsModel::adapterAPISelection());
    });
    stack->addWidget(build);
    auto* request = new SettingsButton(QStringLiteral("Request yours \u2197"), SettingsButtonKind::secondary);
    request->setToolTip(QStringLiteral("Ask Vazadar to integrate another mainstream AI IDE."));
    const auto page = AgentsModel::adaptersWebPage();
    request->setEnabled(!page.empty());
    QObject::connect(request, &QAbstractButton::clicked, request, [actions, page] { actions.openURL(page); });
    stack->addWidget(request);
    stack->addStretch(1);
    return column;
}

QWidget* AgentsTab::rightColumn() {
    const Theme theme = Theme::of(this);
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    const auto actions = source_.actions;
    for (const auto& pane : model_.pendingAccessAdapters())
        stack->addWidget(new AccessBanner(pane, theme, options_.orbs,
                                          [actions, pane] { actions.setExternalAllowed(pane, true); },
                                          [actions, pane] { actions.setExternalAllowed(pane, false); }));
    if (selected() == AgentsModel::adapterAPISelection()) {
        stack->addWidget(new AdapterAPIPageView(model_.api, actions, theme));
    } else if (const auto* shown = model_.shownAgent(selected())) {
        stack->addWidget(new AgentDetail(*shown, model_, {actions, options_.defaults, options_.orbs, options_.still, &theme}));
    }
    stack->addStretch(1);
    return column;
}

}  // namespace vazadar
