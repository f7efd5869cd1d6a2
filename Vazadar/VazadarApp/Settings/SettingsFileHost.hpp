#pragma once
// The application side of settings files: the export snapshot, imports, and the undo of the
// last import that changed something, kept in memory until the application quits. Main thread.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Settings/SettingsTransfer.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"
#include "VazadarSync/Settings/SettingsDocument.hpp"

namespace vazadar {

class PreferencesStore;

class SettingsFileHost {
public:
    // Runs after an import or an undo wrote settings, with the store keys it changed; the
    // application hands the new values to its services here.
    using Applied = std::function<void(const std::vector<std::string>& changedKeys)>;

    SettingsFileHost(std::shared_ptr<PreferencesStore> defaults, std::string version, Applied applied = {});

    PreferencesStore& defaults() const { return *defaults_; }
    // The current settings, stamped with the application's version and the current time.
    SettingsDocument captureSettingsSnapshot() const;
    // What importing those categories would change; writes nothing.
    SettingsDocument::Validated importPlan(const SettingsDocument& document,
                                           const std::set<SettingsCategory>& categories) const;
    // Applies the document in one write. A result that changed something replaces the kept one.
    std::expected<SettingsTransfer::Result, std::string> importSettings(const SettingsDocument& document,
                                                                        const std::set<SettingsCategory>& categories);
    // Puts back what the kept import replaced and forgets it; nothing without one. When the
    // preferences cannot be written the import stays kept.
    std::expected<void, std::string> undoSettingsImport();
    const std::optional<SettingsTransfer::Result>& settingsImportBackup() const { return backup_; }

    // Called after the kept import changed.
    ObserverID addChangeObserver(std::function<void()> observer) { return changes_.add(std::move(observer)); }
    void removeChangeObserver(ObserverID id) { changes_.remove(id); }

private:
    std::shared_ptr<PreferencesStore> defaults_;
    std::string version_;
    Applied applied_;
    std::optional<SettingsTransfer::Result> backup_;
    ObserverList<> changes_;
};

}  // namespace vazadar
