#pragma once
// What the settings file controls show and do: export to a chosen file, import from one
// through the import sheet (the pending document), the undo of the last import, and the
// outcome line. The views call it on the main thread once a file was chosen.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Vazadar/VazadarApp/Settings/SettingsFileHost.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"
#include "VazadarSync/Settings/SettingsDocument.hpp"

namespace vazadar {

class SettingsFileControlsModel {
public:
    struct PendingImport {
        std::string id;  // new for every file read: one sheet
        SettingsDocument document;
    };

    static constexpr std::string_view proposedFileName = "Vazadar Settings.json";
    // One byte past the document's limit: a larger file is refused as too large without being
    // read whole.
    static constexpr size_t importReadLimit = SettingsDocument::maximumBytes + 1;

    explicit SettingsFileControlsModel(std::shared_ptr<SettingsFileHost> host);
    ~SettingsFileControlsModel();
    SettingsFileControlsModel(const SettingsFileControlsModel&) = delete;
    SettingsFileControlsModel& operator=(const SettingsFileControlsModel&) = delete;

    // Completions of the save and open panels; nothing chosen changes nothing.
    void finishExport(const std::optional<std::filesystem::path>& file);
    void finishImport(const std::optional<std::filesystem::path>& file);
    // The plan of importing the pending document for those categories.
    SettingsDocument::Validated preview(const std::set<SettingsCategory>& categories) const;
    // "Import" and "Cancel" of the sheet.
    void applyImport(const std::set<SettingsCategory>& categories);
    void cancelImport();
    void undoImport();

    const std::optional<PendingImport>& pending() const { return pending_; }
    const std::optional<std::string>& status() const { return status_; }
    bool undoAvailable() const { return host_->settingsImportBackup().has_value(); }
    const std::shared_ptr<SettingsFileHost>& host() const { return host_; }

    // Called after the pending import, the outcome line or the undo's availability changed.
    ObserverID addObserver(std::function<void()> observer) { return observers_.add(std::move(observer)); }
    void removeObserver(ObserverID id) { observers_.remove(id); }

    // The sheet's summary: "4 settings will change; 1 invalid value will be ignored."
    static std::string importSummary(size_t changes, size_t invalid);

private:
    void setStatus(std::string status);

    std::shared_ptr<SettingsFileHost> host_;
    std::optional<PendingImport> pending_;
    std::optional<std::string> status_;
    ObserverList<> observers_;
    ObserverID hostObserver_ = 0;
};

}  // namespace vazadar
