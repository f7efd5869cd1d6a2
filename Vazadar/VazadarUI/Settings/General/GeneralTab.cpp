#include "Vazadar/VazadarUI/Settings/General/GeneralTab.hpp"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Settings/GeneralPageRules.hpp"
#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/Hairline.hpp"
#include "Vazadar/VazadarUI/Kit/KeyCombo.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/Section_.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSegmented.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsFileControls.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsImportSheet.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

namespace vazadar {

namespace {

using Key = VazadarSettingsKey;
using Rules = GeneralPageRules;

Row* row(const QString& title, std::optional<QString> caption, QWidget* control) {
    auto* r = new Row(title, std::move(caption));
    r->addTrailing(control);
    return r;
}

// A key combination and its switch, side by side.
QWidget* shortcut(KeyCombo* keys, SettingsSwitch* toggle) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(keys, 0, Qt::AlignVCenter);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return box;
}

Rules::WaitingSwitches storedWaiting(const PreferencesStore& defaults) {
    return {defaults.boolean(AppPrefs::menuBarWaitingDotKey).value_or(true),
            defaults.boolean(AppPrefs::menuBarWaitingCountKey).value_or(false)};
}

}  // namespace

GeneralTab::GeneralTab(std::shared_ptr<GeneralPageHost> host, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), defaults_(host_->defaults()) {
    setObjectName(QStringLiteral("GeneralTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);

    // Startup.
    auto* startup = new Card(0);
    login_ = new SettingsSwitch(QStringLiteral("Launch at login"));
    startup->add(row(QStringLiteral("Launch Vazadar at login"), std::nullopt, login_));
    auto* errorBox = new QWidget;
    auto* errorColumn = new QVBoxLayout(errorBox);
    errorColumn->setContentsMargins(20, 0, 20, 12);
    loginError_ = new KitText(QString(), {11.5}, [](const Theme& t) { return t.oxblood; });
    loginError_->setWordWrap(true);
    errorColumn->addWidget(loginError_);
    errorBox->hide();
    startup->add(errorBox);
    startup->add(new Hairline(0));
    takeOver_ = storedSwitch(QStringLiteral("Take over at launch"), Key::autoTakeOverOnLaunch, true);
    startup->add(row(QStringLiteral("Take over the keypad when Vazadar starts"),
                     QStringLiteral("Off: Vazadar starts released and leaves the keypad alone until you switch."),
                     takeOver_));
    column->addWidget(new Section_(QStringLiteral("Startup"), std::nullopt, startup, this));
    connect(login_, &QAbstractButton::clicked, this, [this](bool on) {
        const auto done = host_->setLaunchAtLogin(on);
        loginError_->setText(done ? QString() : QString::fromStdString(done.error()));
        loginError_->parentWidget()->setVisible(!done);
        // The switch shows what the desktop reports, whatever was asked.
        const QSignalBlocker quiet(login_);
        login_->setChecked(host_->launchAtLoginEnabled());
    });

    // Menu bar and Vazadar menu.
    auto* menuBar = new Card(0);
    std::vector<SettingsSegmented::Option> waitingOptions;
    for (const auto& [value, label] : Rules::waitingOptions())
        waitingOptions.emplace_back(QString::fromStdString(value), QString::fromStdString(label));
    waiting_ = new SettingsSegmented(
        QStringLiteral("Waiting in the menu bar"), std::move(waitingOptions),
        {[this] { return QVariant(QString::fromUtf8(toString(Rules::waiting(storedWaiting(*defaults_))).data())); },
         [this](QVariant value) {
             const auto choice = fromString<MenuBarWaiting>(value.toString().toStdString()).value_or(MenuBarWaiting::dot);
             const auto switches = Rules::waitingSwitches(choice);
             defaults_->set(AppPrefs::menuBarWaitingDotKey, switches.dot);
             defaults_->set(AppPrefs::menuBarWaitingCountKey, switches.count);
         }},
        14);
    menuBar->add(row(QStringLiteral("Waiting in the menu bar"),
                     QStringLiteral("Dot shows a terracotta dot on the menu bar icon. Dot and count adds the number of "
                                    "waiting sessions next to it."),
                     waiting_));
    menuBar->add(new Hairline(0));
    hide_ = storedSwitch(QStringLiteral("Hide Vazadar when you click elsewhere"), Key::hideOnClickElsewhere, true);
    menuBar->add(row(QStringLiteral("Hide Vazadar when you click elsewhere"),
                     QStringLiteral("Off: Vazadar stays open until you click its menu bar icon again."), hide_));
    column->addWidget(new Section_(QStringLiteral("Menu bar and Vazadar menu"), std::nullopt, menuBar, this));

    // Shortcuts: the keys the desktop grabs (Control, Alt and Super with the letter).
    auto* shortcuts = new Card(0);
    toggleHotKey_ = storedSwitch(QStringLiteral("Toggle shortcut"), AppPrefs::toggleHotKeyKey, true);
    menuHotKey_ = storedSwitch(QStringLiteral("Menu shortcut"), AppPrefs::menuHotKeyKey, true);
    toggleKeys_ = new KeyCombo({QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Super"), QStringLiteral("K")});
    shortcuts->add(row(QStringLiteral("Take over or release the keypad"), std::nullopt, shortcut(toggleKeys_, toggleHotKey_)));
    shortcuts->add(new Hairline(0));
    shortcuts->add(row(QStringLiteral("Open the Vazadar menu"), std::nullopt,
                       shortcut(new KeyCombo({QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Super"),
                                              QStringLiteral("O")}),
                                menuHotKey_)));
    column->addWidget(new Section_(QStringLiteral("Shortcuts"), std::nullopt, shortcuts, this));

    // Advanced.
    if (auto files = host_->settingsFiles()) {
        auto* advanced = new Card(0);
        files_ = new SettingsFileControls(files, true);
        advanced->add(files_);
        column->addWidget(new Section_(QStringLiteral("Advanced"), std::nullopt, advanced, this));
    }

    auto* welcomeLine = new QHBoxLayout;
    welcome_ = new SettingsButton(QStringLiteral("Show welcome again\u2026"), SettingsButtonKind::secondary, {.large = true});
    connect(welcome_, &QAbstractButton::clicked, this, [this] { host_->showWelcome(); });
    welcomeLine->addWidget(welcome_, 0, Qt::AlignVCenter);
    welcomeLine->addStretch(1);
    column->addLayout(welcomeLine);
    column->addStretch(1);

    defaultsObserver_ = defaults_->addObserver([this](const std::string&) { refreshLater_.requestFromAnyThread(); });
    refresh();
}

GeneralTab::~GeneralTab() { defaults_->removeObserver(defaultsObserver_); }

SettingsSwitch* GeneralTab::storedSwitch(const QString& label, std::string_view key, bool fallback) {
    auto* toggle = new SettingsSwitch(label);
    connect(toggle, &QAbstractButton::clicked, this, [this, key](bool on) { defaults_->set(key, on); });
    stored_.push_back({toggle, {key, fallback}});
    return toggle;
}

void GeneralTab::refresh() {
    for (const auto& [toggle, setting] : stored_) {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(defaults_->boolean(setting.first).value_or(setting.second));
    }
    waiting_->refresh();
    const QSignalBlocker quiet(login_);
    login_->setChecked(host_->launchAtLoginEnabled());
}

}  // namespace vazadar
