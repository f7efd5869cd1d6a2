#include "Vazadar/VazadarUI/Settings/About/TelemetrySettingsControls.hpp"

#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/Section_.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/System/ManagedPreferences.hpp"

namespace vazadar {

TelemetrySettingsControls::TelemetrySettingsControls(std::shared_ptr<PreferencesStore> defaults, Forced forced,
                                                     std::function<void()> preferenceChanged, QWidget* parent)
    : QWidget(parent),
      defaults_(std::move(defaults)),
      forced_(std::move(forced)),
      preferenceChanged_(std::move(preferenceChanged)) {
    auto* card = new Card(0);
    row_ = new Row(QStringLiteral("Send usage summary"), QString());
    switch_ = new SettingsSwitch(QStringLiteral("Send usage summary"));
    row_->addTrailing(switch_);
    card->add(row_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new Section_(QStringLiteral("Privacy"), std::nullopt, card, this));
    connect(switch_, &QAbstractButton::clicked, this, [this](bool on) {
        // A change that reaches a forced switch (accessibility, a test) changes nothing.
        if (forced_ && forced_()) {
            refresh();
            return;
        }
        defaults_->set(AppPrefs::telemetryDisabledKey, !on);
        if (preferenceChanged_) preferenceChanged_();
    });
    refresh();
}

TelemetrySettingsControls::Forced TelemetrySettingsControls::managedOptOut(std::shared_ptr<ManagedPreferences> managed) {
    return [managed]() -> std::optional<bool> {
        const auto value = managed->value(AppPrefs::telemetryDisabledKey);
        if (!value) return std::nullopt;
        // Any forced value locks the switch; numbers read as the store reads them, anything
        // else as the default (not opted out).
        if (value->is_boolean()) return value->get<bool>();
        if (value->is_number()) return value->get<double>() != 0;
        return false;
    };
}

void TelemetrySettingsControls::refresh() {
    // One answer for the whole drawing.
    const auto forced = forced_ ? forced_() : std::nullopt;
    row_->caption()->setText(forced ? QStringLiteral("Managed by your organisation")
                                    : QStringLiteral("Daily counts and settings under a pseudonymous ID. No prompts, "
                                                     "code, file paths or names. Turning it off deletes what was sent."));
    const bool optedOut = forced ? *forced : defaults_->boolean(AppPrefs::telemetryDisabledKey).value_or(false);
    const QSignalBlocker quiet(switch_);
    switch_->setChecked(!optedOut);
    switch_->setEnabled(!forced);
}

}  // namespace vazadar
