#pragma once
// The sheet that opens once a settings file was read: one checkbox per category, the summary
// of what importing them would change, and "Cancel" and "Import". It computes nothing itself:
// its owner previews a set of categories and applies the chosen one. Escape cancels; Return
// imports while "Import" is enabled.
#include <QDialog>

#include <functional>
#include <map>
#include <set>

#include "VazadarSync/Settings/SettingsDocument.hpp"

namespace vazadar {

class KitText;
class SettingsButton;
class SettingsCheckbox;

class SettingsImportSheet : public QDialog {
public:
    static constexpr int sheetWidth = 480;

    using Preview = std::function<SettingsDocument::Validated(const std::set<SettingsCategory>&)>;

    SettingsImportSheet(SettingsDocument document, Preview preview, std::function<void()> cancel,
                        std::function<void(const std::set<SettingsCategory>&)> apply, QWidget* parent = nullptr);

    const SettingsDocument& document() const { return document_; }
    const std::set<SettingsCategory>& selected() const { return selected_; }
    // Asks the owner's plan again and redraws the summary and the state of "Import".
    void refresh();
    // "1 setting will change." and so on, for the current selection.
    QString summary() const;

    SettingsCheckbox* checkbox(SettingsCategory category) const { return checkboxes_.at(category); }
    KitText* summaryText() const { return summary_; }
    SettingsButton* cancelButton() const { return cancelButton_; }
    SettingsButton* importButton() const { return importButton_; }

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void fitHeight();

    SettingsDocument document_;
    Preview preview_;
    std::function<void()> cancel_;
    std::function<void(const std::set<SettingsCategory>&)> apply_;
    std::set<SettingsCategory> selected_;
    std::map<SettingsCategory, SettingsCheckbox*> checkboxes_;
    KitText* summary_;
    SettingsButton* cancelButton_;
    SettingsButton* importButton_;
    bool answered_ = false;
};

}  // namespace vazadar
