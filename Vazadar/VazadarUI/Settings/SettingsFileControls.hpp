#pragma once
// The settings file block: export the settings to a file, import one through the import
// sheet, undo the last import, and the outcome line. Standalone it brings its own section and
// card; embedded, the host page supplies them.
#include <QPointer>
#include <QWidget>

#include <memory>

#include "Vazadar/VazadarApp/Settings/SettingsFileControlsModel.hpp"

namespace vazadar {

class KitText;
class SettingsButton;
class SettingsFileChooser;
class SettingsFileHost;
class SettingsImportSheet;

class SettingsFileControls : public QWidget {
public:
    // Without a chooser the application's file dialog asks.
    SettingsFileControls(std::shared_ptr<SettingsFileHost> host, bool embedded,
                         std::shared_ptr<SettingsFileChooser> chooser = nullptr, QWidget* parent = nullptr);
    ~SettingsFileControls() override;

    // "Export settings…" and "Import settings…": ask for a file, then export or read it.
    void exportSettings();
    void importSettings();

    SettingsFileControlsModel& model() { return *model_; }
    SettingsButton* exportButton() const { return exportButton_; }
    SettingsButton* importButton() const { return importButton_; }
    SettingsButton* undoButton() const { return undoButton_; }
    // Shown only while there is an outcome.
    KitText* statusText() const { return status_; }
    // The sheet, while a read file waits in it.
    SettingsImportSheet* sheet() const { return sheet_; }

private:
    void follow();

    std::unique_ptr<SettingsFileControlsModel> model_;
    std::shared_ptr<SettingsFileChooser> chooser_;
    SettingsButton* exportButton_;
    SettingsButton* importButton_;
    SettingsButton* undoButton_;
    KitText* status_;
    QWidget* statusBox_;
    QPointer<SettingsImportSheet> sheet_;
    std::string sheetID_;
    ObserverID modelObserver_ = 0;
};

}  // namespace vazadar
