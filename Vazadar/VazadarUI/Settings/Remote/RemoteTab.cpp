#include "Vazadar/VazadarUI/Settings/Remote/RemoteTab.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <map>

#include "Vazadar/VazadarApp/Settings/RemoteHostRowText.hpp"
#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/ConsoleField.hpp"
#include "Vazadar/VazadarUI/Kit/Hairline.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/SectionHeading.hpp"
#include "Vazadar/VazadarUI/Kit/Section_.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsDisclosure.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Settings/Remote/HostRow.hpp"

namespace vazadar {

namespace {

KitText* wrapped(const QString& words, KitText::ColourRole colour) {
    auto* text = new KitText(words, {11.5}, std::move(colour));
    text->setWordWrap(true);
    return text;
}

SettingsDisclosure* disclosure(const QString& title, const QString& words) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 6, 0, 0);
    column->addWidget(wrapped(words, [](const Theme& t) { return t.faint; }));
    return new SettingsDisclosure(title, content);
}

}  // namespace

RemoteTab::RemoteTab(std::shared_ptr<RemotePageHost> host, QWidget* parent) : QWidget(parent), host_(std::move(host)) {
    setObjectName(QStringLiteral("RemoteTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);

    column->addWidget(wrapped(
        QStringLiteral("Follow Claude Code, Codex and ZCode CLI sessions on other machines over SSH. Install each "
                       "agent's tracking hooks from the host's menu, then start a new session. Remote keys show "
                       "activity and the final assistant text when a Stop hook supplies it. With keypad approvals on "
                       "for Codex, you can answer Codex terminal approvals from the keypad; other permissions and "
                       "questions stay on the host."),
        [](const Theme& t) { return t.dim; }));

    auto* card = new Card(0);
    auto* rowsBox = new QWidget;
    rowsStack_ = new QVBoxLayout(rowsBox);
    rowsStack_->setContentsMargins(0, 0, 0, 0);
    rowsStack_->setSpacing(0);
    card->add(rowsBox);
    auto* addLine = new QWidget;
    auto* addRow = new QHBoxLayout(addLine);
    addRow->setContentsMargins(10, 10, 10, 10);
    addRow->setSpacing(8);
    field_ = new ConsoleField(QStringLiteral("ssh alias, e.g. devbox"), true, [this] { add(); });
    field_->setFixedWidth(220);
    field_->setAccessibleName(QStringLiteral("ssh alias"));
    addButton_ = new SettingsButton(QStringLiteral("Add host"), SettingsButtonKind::secondary, {.large = true});
    addButton_->setSymbol("plus");
    addRow->addWidget(field_, 0, Qt::AlignVCenter);
    addRow->addWidget(addButton_, 0, Qt::AlignVCenter);
    addRow->addStretch(1);
    card->add(addLine);
    auto* errorBox = new QWidget;
    auto* errorColumn = new QVBoxLayout(errorBox);
    errorColumn->setContentsMargins(14, 0, 14, 10);
    addError_ = wrapped(QString(), [](const Theme& t) { return t.oxblood; });
    errorColumn->addWidget(addError_);
    errorBox->hide();
    card->add(errorBox);
    section_ = new Section_(QStringLiteral("Hosts"), QStringLiteral("0"), card, this);
    column->addWidget(section_);

    column->addWidget(wrapped(QStringLiteral("Uses your ~/.ssh/config and keys (BatchMode, no prompts). Vazadar "
                                             "stores no passwords."),
                              [](const Theme& t) { return t.faint; }));

    auto* notes = new QVBoxLayout;
    notes->setSpacing(8);
    codex_ = disclosure(
        QStringLiteral("What the Codex install changes"),
        QStringLiteral(
            "Codex install needs Python 3 on the host. It merges ~/.codex/hooks.json, keeps the first original in "
            "~/.codex/hooks.json.vazadar-bak and the current install baseline in ~/.codex/hooks.json.vazadar-restore, "
            "writes ~/.local/share/vazadar/remote-agents/vazadar-codex-hook and uses "
            "~/.local/state/vazadar/events.ndjson and ~/.local/state/vazadar/spool-enabled. Other hooks are kept. On "
            "the host, open interactive Codex, enter /hooks and review/trust the 12 Vazadar hooks, then start a new "
            "session. Remove Codex Hooks restores the current install baseline when untouched, otherwise preserves "
            "later user edits while removing its handlers. It removes the helper and restoration record; the first "
            "backup and shared spool remain."));
    zcode_ = disclosure(
        QStringLiteral("What the ZCode CLI install changes"),
        QStringLiteral(
            "ZCode CLI install needs Python 3 and merges ~/.zcode/cli/config.json. It keeps config.json.vazadar-bak "
            "and the current config.json.vazadar-restore beside that file, writes "
            "~/.local/share/vazadar/remote-agents/vazadar-zcode-hook and shares the same private spool and enabled "
            "marker. Invalid config, symlinks, read-only config, detected concurrent edits and dormant user hooks are "
            "refused. Avoid editing config during install/removal. Seven lifecycle hooks show activity; title, model "
            "and final text appear only when supplied. Remote workspace stores are not read. Start a new CLI session "
            "after install. Removal restores untouched config bytes or absence; later edits and local approval hooks "
            "are kept. The helper and restoration record are removed; the first backup and shared spool remain."));
    notes->addWidget(codex_);
    notes->addWidget(zcode_);
    column->addLayout(notes);
    column->addStretch(1);

    connect(field_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        addButton_->setEnabled(RemoteHostRowText::canAdd(typed.toStdString()));
    });
    connect(addButton_, &QAbstractButton::clicked, this, [this] { add(); });
    addButton_->setEnabled(false);

    // The application publishes often: one reading per turn of the event loop.
    observer_ = host_->addChangeObserver([this] { refreshLater_.request(); });
    refresh();
}

RemoteTab::~RemoteTab() { host_->removeChangeObserver(observer_); }

HostRow* RemoteTab::row(const std::string& alias) const {
    for (auto* r : rows_)
        if (r->alias() == alias) return r;
    return nullptr;
}

void RemoteTab::add() {
    const auto refused = host_->add(field_->text().toStdString());
    field_->clear();
    addError_->setText(refused ? QString::fromStdString(*refused) : QString());
    addError_->parentWidget()->setVisible(refused.has_value());
    refresh();
}

void RemoteTab::refresh() {
    const auto hosts = host_->hosts();
    section_->heading()->trailing()->setText(QString::number(hosts.size()));

    bool sameList = hosts.size() == rows_.size();
    for (size_t i = 0; sameList && i < hosts.size(); ++i) sameList = rows_[i]->alias() == hosts[i];
    if (!sameList) {
        // Rows of hosts still listed are kept (with a confirmation they show); the others go.
        std::multimap<std::string, HostRow*> old;
        for (auto* r : rows_) {
            rowsStack_->removeWidget(r);
            old.emplace(r->alias(), r);
        }
        for (auto* line : hairlines_) delete line;
        hairlines_.clear();
        rows_.clear();
        for (const auto& alias : hosts) {
            HostRow* r = nullptr;
            if (auto found = old.find(alias); found != old.end()) {
                r = found->second;
                old.erase(found);
            } else {
                r = new HostRow(alias, [host = host_, alias](RemotePageHost::Action action) { host->run(action, alias); });
            }
            rowsStack_->addWidget(r);
            auto* line = new Hairline(0);
            rowsStack_->addWidget(line);
            hairlines_.push_back(line);
            rows_.push_back(r);
        }
        for (auto& [alias, r] : old) delete r;
    }
    const auto& sessions = host_->sessions();
    for (auto* r : rows_) {
        const auto& alias = r->alias();
        HostRow::Values values{host_->state(alias), host_->message(alias), RemoteHostRowText::sessionCount(sessions, alias),
                               host_->busy(alias)};
        if (!(values == r->values())) r->setValues(values);
    }
}

}  // namespace vazadar
