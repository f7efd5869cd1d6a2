#include "Vazadar/VazadarUI/Settings/Keypad/KeypadTab.hpp"

#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Settings/KeypadPageRules.hpp"
#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/Section_.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsMenu.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/KeypadDeviceRow.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/KeypadKeysCard.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/KeypadSessionsCard.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

namespace vazadar {

namespace {

SettingsMenu* makeIdleDimMenu(std::shared_ptr<PreferencesStore> defaults) {
    std::vector<SettingsMenu::Option> options;
    for (const auto& [minutes, title] : KeypadPageRules::idleDimOptions())
        options.emplace_back(QVariant(qlonglong(minutes)), QString::fromStdString(title));
    return new SettingsMenu(
        QStringLiteral("Idle dimming"), std::move(options),
        {[defaults] {
             // Whole numbers stored as doubles (as imported settings hold them) read as integers.
             return QVariant(qlonglong(defaults->integer(VazadarSettingsKey::idleDimMinutes)
                                           .value_or(VazadarSettingsKey::Default::idleDimMinutes)));
         },
         [defaults](QVariant value) { defaults->set(VazadarSettingsKey::idleDimMinutes, int64_t(value.toLongLong())); }},
        200);
}

}  // namespace

KeypadTab::KeypadTab(std::shared_ptr<KeypadPageHost> host, Options options, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), selection_(std::move(options.selection)) {
    setObjectName(QStringLiteral("KeypadTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);

    deviceRow_ = new KeypadDeviceRow(host_, options.still, std::move(options.phoneSamples), options.phoneCardShown, this);
    column->addWidget(deviceRow_);
    sessions_ = new KeypadSessionsCard(host_);
    column->addWidget(new Section_(QStringLiteral("Sessions"), std::nullopt, sessions_, this));

    auto* rendering = new Card(0);
    auto* calm = new Row(QStringLiteral("Calm down when nothing happens"),
                         QStringLiteral("After this long with every session idle, the keypad dims and redraws at 10 "
                                        "fps. The next change brings it back."));
    idleDim_ = makeIdleDimMenu(host_->defaults());
    calm->addTrailing(idleDim_);
    rendering->add(calm);
    column->addWidget(new Section_(QStringLiteral("Rendering"), std::nullopt, rendering, this));

    keys_ = new KeypadKeysCard(host_->defaults());
    column->addWidget(new Section_(QStringLiteral("Keys"), std::nullopt, keys_, this));

    if (selection_) {
        deviceRow_->setFocusedDevice(selection_->deviceFocus());
        selectionObserver_ = selection_->addObserver([this](SettingsSelection::Field) {
            deviceRow_->setFocusedDevice(selection_->deviceFocus());
        });
    }
    // The application publishes often (every preview frame): only what it feeds is read again.
    hostObserver_ = host_->addChangeObserver([this] {
        deviceRow_->refresh();
        sessions_->refresh();
    });
    // Stored settings may change on another thread (an outside edit read again); the page
    // reads them on its own.
    defaultsObserver_ = host_->defaults()->addObserver([this](const std::string&) { refreshLater_.requestFromAnyThread(); });
}

KeypadTab::~KeypadTab() {
    host_->removeChangeObserver(hostObserver_);
    host_->defaults()->removeObserver(defaultsObserver_);
    if (selection_) selection_->removeObserver(selectionObserver_);
}

void KeypadTab::refresh() {
    deviceRow_->refresh();
    sessions_->refresh();
    idleDim_->refresh();
    keys_->refresh();
}

}  // namespace vazadar
