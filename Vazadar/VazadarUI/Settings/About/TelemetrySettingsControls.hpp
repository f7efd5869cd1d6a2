#pragma once
// The "Privacy" section with the switch that sends or stops the daily usage summary. When the
// organisation forces the choice the switch shows it, cannot be changed and says so.
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

class ManagedPreferences;
class Row;
class SettingsSwitch;

class TelemetrySettingsControls final : public QWidget {
public:
    // The opt-out the organisation forces; none while the choice is the user's.
    using Forced = std::function<std::optional<bool>()>;

    TelemetrySettingsControls(std::shared_ptr<PreferencesStore> defaults, Forced forced,
                              std::function<void()> preferenceChanged, QWidget* parent = nullptr);

    // The opt-out forced in the managed preferences.
    static Forced managedOptOut(std::shared_ptr<ManagedPreferences> managed);

    // Reads the stored and the forced choice again.
    void refresh();
    Row* row() const { return row_; }
    SettingsSwitch* toggle() const { return switch_; }

private:
    std::shared_ptr<PreferencesStore> defaults_;
    Forced forced_;
    std::function<void()> preferenceChanged_;
    Row* row_;
    SettingsSwitch* switch_;
};

}  // namespace vazadar
