#include "Vazadar/VazadarUI/Settings/Keypad/KeypadKeysCard.hpp"

#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Settings/KeypadPageRules.hpp"
#include "Vazadar/VazadarUI/Kit/ConsoleField.hpp"
#include "Vazadar/VazadarUI/Kit/Hairline.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsHintRow.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsMenu.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSegmented.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

namespace vazadar {

namespace {

QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

// A binding over a stored string: a missing value reads as `fallback`.
KitBinding<QVariant> storedText(std::shared_ptr<PreferencesStore> defaults, std::string_view key,
                                std::string fallback) {
    return {[defaults, key, fallback] { return QVariant(QString::fromStdString(defaults->string(key).value_or(fallback))); },
            [defaults, key](QVariant value) { defaults->set(key, value.toString().toStdString()); }};
}

std::vector<SettingsMenu::Option> options(const std::vector<KeypadPageRules::TextOption>& list) {
    std::vector<SettingsMenu::Option> out;
    for (const auto& [value, title] : list) out.emplace_back(QString::fromStdString(value), QString::fromStdString(title));
    return out;
}

}  // namespace

KeypadKeysCard::KeypadKeysCard(std::shared_ptr<PreferencesStore> defaults, QWidget* parent)
    : Card(0, parent), defaults_(std::move(defaults)), link_(AppPrefs(defaults_)) {
    auto* pressRow = new Row(QStringLiteral("Press a session key"), std::nullopt);
    press_ = new SettingsMenu(QStringLiteral("Press"), options(KeypadPageRules::pressActionOptions()),
                              storedText(defaults_, AppPrefs::pressActionKey, "openSession"), 200);
    pressRow->addTrailing(press_);
    add(pressRow);
    add(new Hairline(0));

    auto* linkRow = new Row(QStringLiteral("Press an empty key"),
                            QStringLiteral("Optional. Pressing a key with no session, on the keypad, phone or Vazadar "
                                           "menu, opens this link on this computer. Leave blank to do nothing."));
    field_ = new ConsoleField(QStringLiteral("https://\u2026 or yourapp://\u2026"), true);
    field_->setTextSize(12);
    field_->setFixedWidth(250);
    field_->setAccessibleName(QStringLiteral("Empty key link"));
    clear_ = new SettingsButton(QStringLiteral("Clear"), SettingsButtonKind::secondary, {.small = true});
    linkRow->addTrailing(field_);
    linkRow->addTrailing(clear_);
    add(linkRow);
    errorBox_ = new QWidget;
    auto* errorLayout = new QVBoxLayout(errorBox_);
    errorLayout->setContentsMargins(20, 0, 20, 12);
    error_ = new KitText(QString(), {11.5}, [](const Theme& t) { return t.oxblood; }, errorBox_);
    error_->setWordWrap(true);
    errorLayout->addWidget(error_);
    errorBox_->hide();
    add(errorBox_);
    add(new Hairline(0));

    auto* lockedRow = new Row(QStringLiteral("While the computer is locked"), QStringLiteral("Also while the displays sleep."));
    locked_ = new SettingsSegmented(QStringLiteral("While the computer is locked"), options(KeypadPageRules::lockedModeOptions()),
                                    storedText(defaults_, VazadarSettingsKey::lockedMode, "all"), 14);
    lockedRow->addTrailing(locked_);
    add(lockedRow);
    add(new Hairline(0));
    add(new SettingsHintRow("hand.raised",
                            QStringLiteral("Hold a session key for 0.6 s to open its focus view on all nine keys. The page "
                                           "buttons move to the next session; the hub key goes back.")));
    add(new Hairline(0));
    add(new SettingsHintRow("arrow.uturn.backward.circle",
                            QStringLiteral("When the computer sleeps, Vazadar lets go of the keypad (with Logi Options+ "
                                           "installed, Options+ takes it back) and takes it again on wake. To release it "
                                           "from the keypad itself, hold both page buttons for 1.5 s.")));

    connect(field_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        link_.edit(typed.toStdString());
        showLink();
    });
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        link_.clear();
        showLink();
    });
    showLink();
}

void KeypadKeysCard::showEvent(QShowEvent* event) {
    // Each time the field comes on screen it shows the stored link and checks it again.
    if (!event->spontaneous()) {
        link_.appear();
        showLink();
    }
    Card::showEvent(event);
}

void KeypadKeysCard::showLink() {
    const QString draft = QString::fromStdString(link_.draft());
    if (field_->text() != draft) {
        const QSignalBlocker quiet(field_);
        field_->setText(draft);
    }
    clear_->setEnabled(link_.clearEnabled());
    if (const auto& error = link_.error()) {
        error_->setText(text(userMessage(*error)));
        errorBox_->show();
    } else {
        errorBox_->hide();
    }
}

void KeypadKeysCard::refresh() {
    press_->refresh();
    locked_->refresh();
}

}  // namespace vazadar
