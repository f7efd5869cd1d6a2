#include "Vazadar/VazadarApp/Settings/SettingsFileHost.hpp"

#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

SettingsFileHost::SettingsFileHost(std::shared_ptr<PreferencesStore> defaults, std::string version, Applied applied)
    : defaults_(std::move(defaults)), version_(std::move(version)), applied_(std::move(applied)) {}

SettingsDocument SettingsFileHost::captureSettingsSnapshot() const {
    return vazadar::captureSettingsSnapshot(*defaults_, version_, Date::now());
}

SettingsDocument::Validated SettingsFileHost::importPlan(const SettingsDocument& document,
                                                         const std::set<SettingsCategory>& categories) const {
    return settingsChanges(document, categories, *defaults_);
}

std::expected<SettingsTransfer::Result, std::string> SettingsFileHost::importSettings(
    const SettingsDocument& document, const std::set<SettingsCategory>& categories) {
    auto result = applySettingsValues(document, categories, *defaults_);
    if (!result || result->changedKeys.empty()) return result;
    backup_ = *result;
    if (applied_) applied_(result->changedKeys);
    changes_.notify();
    return result;
}

std::expected<void, std::string> SettingsFileHost::undoSettingsImport() {
    if (!backup_) return {};
    auto restored = applySettingsValues(backup_->backup, backup_->categories, *defaults_);
    if (!restored) return std::unexpected(restored.error());
    backup_.reset();
    if (applied_) applied_(restored->changedKeys);
    changes_.notify();
    return {};
}

}  // namespace vazadar
