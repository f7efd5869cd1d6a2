#include "Vazadar/VazadarUI/Popover/RequestDetailPanel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "Vazadar/VazadarUI/Kit/AppFonts.hpp"
#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QString text(const std::string& s) { return QString::fromStdString(s); }

// Button titles shown literally (no '&' mnemonics).
QString buttonTitle(const std::string& s) { return text(s).replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

RequestDetailPanel::RequestDetailPanel(SessionSnapshot displayed, QWidget* parent, std::function<Date()> now,
                                       int recheckMilliseconds)
    : QWidget(parent),
      state_(std::move(displayed), [this] { refresh(); }),
      now_(std::move(now)),
      agent_(plainLabel(this)),
      close_(new QPushButton(QStringLiteral("Close"), this)),
      title_(plainLabel(this)),
      host_(plainLabel(this)),
      request_(new QPlainTextEdit(this)),
      questions_(new QWidget(this)),
      questionRows_(new QVBoxLayout(questions_)),
      shortened_(plainLabel(this)),
      open_(new QPushButton(this)),
      deny_(new QPushButton(QStringLiteral("Deny"), this)),
      allow_(new QPushButton(QStringLiteral("Allow"), this)),
      send_(new QPushButton(QStringLiteral("Send"), this)),
      status_(plainLabel(this)),
      remote_(plainLabel(this)),
      timer_(new QTimer(this)) {
    const auto& session = state_.displayed();
    const std::string agentName = session.agent.displayName();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    agent_->setText(text(agentName));
    close_->setFlat(true);
    header->addWidget(agent_);
    header->addStretch(1);
    header->addWidget(close_);
    column->addLayout(header);

    title_->setText(text(session.title));
    column->addWidget(title_);
    host_->setText(text(state_.hostLine()));
    column->addWidget(host_);

    // The request in a read-only plain-text box: nothing in it is read as markup.
    request_->setReadOnly(true);
    request_->setPlainText(text(state_.model().requestText()));
    request_->setMaximumHeight(260);
    request_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(request_);
    questionRows_->setContentsMargins(0, 0, 0, 0);
    questionRows_->setSpacing(6);
    column->addWidget(questions_);

    shortened_->setText(text("shortened by " + agentName + " \u00b7 Read the native prompt for the full request"));
    shortened_->setVisible(state_.model().shortenedBySource());
    column->addWidget(shortened_);

    auto* row = new QHBoxLayout;
    open_->setText(buttonTitle("Open in " + agentName));
    open_->setEnabled(state_.isLocal());
    row->addWidget(open_);
    row->addStretch(1);
    row->addWidget(deny_);
    row->addWidget(allow_);
    row->addWidget(send_);
    column->addLayout(row);

    column->addWidget(status_);
    remote_->setText(text("Open the native prompt on " + session.host));
    remote_->setVisible(!state_.isLocal());
    column->addWidget(remote_);

    connect(close_, &QPushButton::clicked, this, [this] {
        if (closePanel_) closePanel_();
    });
    connect(open_, &QPushButton::clicked, this, [this] {
        if (actions_.open) actions_.open(state_.displayed());
    });
    connect(allow_, &QPushButton::clicked, this, [this] { state_.decide(true, actions_); });
    connect(deny_, &QPushButton::clicked, this, [this] { state_.decide(false, actions_); });
    connect(send_, &QPushButton::clicked, this, [this] { state_.send(actions_); });
    connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
    timer_->start(recheckMilliseconds);
    refresh();
}

void RequestDetailPanel::apply(std::optional<SessionSnapshot> current, bool enabled, PopoverActions actions,
                               std::function<void()> close) {
    current_ = std::move(current);
    enabled_ = enabled;
    actions_ = std::move(actions);
    closePanel_ = std::move(close);
    refresh();
}

void RequestDetailPanel::applyFonts() {
    agent_->setFont(AppFonts::fontFor(this, 13, QFont::DemiBold));
    title_->setFont(AppFonts::fontFor(this, 15, QFont::DemiBold));
    host_->setFont(AppFonts::monoFontFor(this, 11, QFont::Normal));
    request_->setFont(AppFonts::monoFontFor(this, 12, QFont::Normal));
    shortened_->setFont(AppFonts::fontFor(this, 11, QFont::Normal));
    remote_->setFont(AppFonts::fontFor(this, 11, QFont::Normal));
    status_->setFont(AppFonts::fontFor(this, 12, QFont::Medium));
    for (auto* button : {open_, deny_, allow_, send_}) button->setFont(AppFonts::fontFor(this, 12, QFont::Normal));
}

void RequestDetailPanel::refresh() {
    const Theme theme = Theme::of(this);
    applyFonts();
    const bool answerable = state_.answerable(current_, enabled_, now_());
    const auto& session = state_.displayed();
    const bool approval = session.pendingApproval.has_value();
    deny_->setVisible(answerable && approval && session.pendingApproval->supportsDeny());
    allow_->setVisible(answerable && approval && session.pendingApproval->supportsAllow());
    send_->setVisible(answerable && !approval && session.pendingQuestion.has_value());
    send_->setEnabled(state_.picksAreValid());
    const auto status = state_.statusLine(answerable);
    status_->setText(status ? text(*status) : QString());
    status_->setVisible(status.has_value());
    rebuildQuestions(answerable);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, theme.text);
    setPalette(palette);
    const QString dim = QStringLiteral("color: %1").arg(theme.dim.name());
    host_->setStyleSheet(dim);
    shortened_->setStyleSheet(dim);
    remote_->setStyleSheet(dim);
    update();
}

void RequestDetailPanel::rebuildQuestions(bool answerable) {
    const auto& question = state_.displayed().pendingQuestion;
    const bool show = answerable && question && !state_.displayed().pendingApproval;
    const auto& picks = state_.picks();
    if (shownQuestions_ && *shownQuestions_ == std::pair(show, picks)) return;
    shownQuestions_ = std::pair(show, picks);
    while (auto* item = questionRows_->takeAt(0)) {
        // Later: a click handler may be running on one of these buttons.
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    optionButtons_.clear();
    questions_->setVisible(show);
    if (!show) return;
    for (size_t i = 0; i < question->questions.size(); ++i) {
        const auto& spec = question->questions[i];
        auto* label = plainLabel(questions_);
        label->setFont(AppFonts::fontFor(this, 12, QFont::Medium));
        label->setText(text(spec.text));
        questionRows_->addWidget(label);
        auto& buttons = optionButtons_.emplace_back();
        for (size_t j = 0; j < spec.options.size(); ++j) {
            const bool picked = i < picks.size() && std::ranges::find(picks[i], int(j)) != picks[i].end();
            auto* button = new QPushButton(buttonTitle((picked ? "\u2713 " : "") + spec.options[j].label), questions_);
            connect(button, &QPushButton::clicked, this, [this, i, j] {
                state_.togglePick(i, int(j));
                refresh();
            });
            questionRows_->addWidget(button);
            buttons.push_back(button);
        }
    }
}

void RequestDetailPanel::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(QRectF(rect()), 12), theme.surface2);
}

}  // namespace vazadar
