#include "Vazadar/VazadarUI/Settings/Remote/HostRow.hpp"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/BusyIndicator.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/StatusDot.hpp"
#include "Vazadar/VazadarUI/Kit/SymbolMenuButton.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

using Action = RemotePageHost::Action;
using Text = RemoteHostRowText;

constexpr int rightColumnWidth = 200;

QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

struct MenuItem {
    Action action;
    const char* title;
};

constexpr MenuItem menuItems[] = {
    {Action::installClaude, "Install Claude Code Plugin"},
    {Action::uninstallClaude, "Remove Claude Code Plugin"},
    {Action::installCodex, "Install Codex Hooks"},
    {Action::uninstallCodex, "Remove Codex Hooks"},
    {Action::installZCode, "Install ZCode CLI Hooks"},
    {Action::uninstallZCode, "Remove ZCode CLI Hooks"},
    {Action::reconnect, "Reconnect"},
    {Action::remove, "Remove Host"},
};

}  // namespace

HostRow::HostRow(std::string alias, Run run, QWidget* parent)
    : QWidget(parent), alias_(std::move(alias)), run_(std::move(run)) {
    const QString name = QString::fromStdString(alias_);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(12);

    dot_ = new StatusDot(Theme::dark().hairStrong, 7, false, this);
    line->addWidget(dot_, 0, Qt::AlignVCenter);

    auto* left = new QVBoxLayout;
    left->setSpacing(3);
    aliasText_ = new KitText(name, {13, QFont::DemiBold}, [](const Theme& t) { return t.text; }, this);
    secondLine_ = new KitText(QString(), {11, QFont::Normal, true}, [](const Theme& t) { return t.dim; }, this);
    secondLine_->setWordWrap(true);
    left->addWidget(aliasText_);
    left->addWidget(secondLine_);
    line->addLayout(left, 1);

    auto* rightBox = new QWidget(this);
    rightBox->setMaximumWidth(rightColumnWidth);
    auto* right = new QVBoxLayout(rightBox);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(3);
    word_ = new KitText(QString(), {11, QFont::DemiBold, true}, [](const Theme& t) { return t.dim; }, rightBox);
    detail_ = new KitText(QString(), {10.5, QFont::Normal, true}, [](const Theme& t) { return t.faint; }, rightBox);
    word_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    detail_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(word_, 0, Qt::AlignRight);
    right->addWidget(detail_, 0, Qt::AlignRight);
    line->addWidget(rightBox, 0, Qt::AlignVCenter);

    busy_ = new BusyIndicator(14, this);
    busy_->hide();
    line->addWidget(busy_, 0, Qt::AlignVCenter);

    actions_ = new SymbolMenuButton("ellipsis.circle", 16, QStringLiteral("Actions for ") + name, this);
    auto* menu = new QMenu(actions_);
    for (const auto& item : menuItems) {
        if (item.action == Action::remove) menu->addSeparator();
        auto* entry = menu->addAction(QString::fromUtf8(item.title));
        const auto action = item.action;
        connect(entry, &QAction::triggered, this, [this, action] {
            if (action == Action::uninstallClaude) setConfirmClaudeRemoval(true);
            else if (run_) run_(action);
        });
        items_.emplace_back(action, entry);
    }
    actions_->setMenu(menu);
    line->addWidget(actions_, 0, Qt::AlignVCenter);

    setValues(values_);
}

HostRow::~HostRow() { setConfirmClaudeRemoval(false); }

QAction* HostRow::action(Action action) const {
    for (const auto& [a, entry] : items_)
        if (a == action) return entry;
    return nullptr;
}

void HostRow::setValues(const Values& values) {
    values_ = values;
    secondLine_->setText(QString::fromStdString(Text::secondLine(alias_, values.message)));
    // At most two lines.
    secondLine_->setMaximumHeight(2 * secondLine_->fontMetrics().lineSpacing() + 1);
    const auto display = Text::display(values.state);
    word_->setText(text(Text::word(display)));
    detailText_ = QString::fromStdString(Text::detail(values.state, values.sessions));
    detail_->setText(QFontMetrics(KitFonts::mono(this, 10.5)).elidedText(detailText_, Qt::ElideRight, rightColumnWidth));
    detail_->setToolTip(detailText_);
    word_->setColourRole(display == Text::Display::connected ? KitText::ColourRole([](const Theme& t) { return t.goldText; })
                                                              : KitText::ColourRole([](const Theme& t) { return t.dim; }));
    busy_->setVisible(values.busy);
    if (auto* remove = action(Action::uninstallClaude)) remove->setEnabled(!values.busy);
    paintState();
}

void HostRow::paintState() {
    const Theme theme = Theme::of(this);
    const bool connected = Text::display(values_.state) == Text::Display::connected;
    dot_->setColour(connected ? theme.gold : theme.hairStrong);
    dot_->setGlowing(connected && theme.isDark);
}

bool HostRow::event(QEvent* event) {
    if (event->type() == Theme::changeEventType() || event->type() == QEvent::Polish) paintState();
    return QWidget::event(event);
}

void HostRow::setConfirmClaudeRemoval(bool confirm) {
    if (confirm == confirmClaudeRemoval()) return;
    if (!confirm) {
        auto* box = confirmation_;
        confirmation_ = nullptr;
        confirmButton_ = nullptr;
        box->disconnect(this);
        box->close();
        box->deleteLater();
        return;
    }
    const QString title = QString::fromStdString(Text::claudeRemovalTitle(alias_));
    confirmation_ = new QMessageBox(window());
    confirmation_->setTextFormat(Qt::PlainText);
    confirmation_->setWindowTitle(title);
    confirmation_->setText(title);
    confirmation_->setInformativeText(QStringLiteral("This uninstalls Vazadar's Claude Code plugin on the remote host."));
    confirmButton_ = confirmation_->addButton(QStringLiteral("Remove Claude Code Plugin"), QMessageBox::DestructiveRole);
    confirmation_->addButton(QMessageBox::Cancel);
    connect(confirmation_, &QMessageBox::finished, this, [this] {
        const bool remove = confirmation_ && confirmation_->clickedButton() == confirmButton_;
        setConfirmClaudeRemoval(false);
        if (remove && run_) run_(Action::uninstallClaude);
    });
    confirmation_->open();
}

}  // namespace vazadar
