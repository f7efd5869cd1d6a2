#pragma once
// One host of the Remote Hosts page: its state dot, alias and last message (or the ssh
// command), its state word and detail line, a busy indicator while an install or removal runs,
// and the menu of its actions. Removing the Claude Code plugin asks first.
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Settings/RemoteHostRowText.hpp"
#include "Vazadar/VazadarApp/Settings/RemotePageHost.hpp"

class QAction;
class QMessageBox;
class QPushButton;

namespace vazadar {

class BusyIndicator;
class KitText;
class StatusDot;
class SymbolMenuButton;

class HostRow final : public QWidget {
public:
    struct Values {
        std::optional<RemoteStreamState> state;
        std::optional<std::string> message;
        int sessions = 0;
        bool busy = false;
        bool operator==(const Values&) const = default;
    };
    using Run = std::function<void(RemotePageHost::Action)>;

    HostRow(std::string alias, Run run, QWidget* parent = nullptr);
    ~HostRow() override;

    const std::string& alias() const { return alias_; }
    void setValues(const Values& values);
    const Values& values() const { return values_; }

    // True while the removal confirmation is shown.
    bool confirmClaudeRemoval() const { return confirmation_ != nullptr; }
    void setConfirmClaudeRemoval(bool confirm);
    QMessageBox* confirmation() const { return confirmation_; }
    QPushButton* confirmButton() const { return confirmButton_; }

    StatusDot* dot() const { return dot_; }
    KitText* aliasText() const { return aliasText_; }
    KitText* secondLine() const { return secondLine_; }
    KitText* stateWord() const { return word_; }
    KitText* detail() const { return detail_; }
    // The whole detail line; the label shortens it at its end to the column's width.
    const QString& detailText() const { return detailText_; }
    BusyIndicator* busyIndicator() const { return busy_; }
    SymbolMenuButton* actionsButton() const { return actions_; }
    // The menu's items in order (the divider left out).
    QAction* action(RemotePageHost::Action action) const;

protected:
    bool event(QEvent* event) override;

private:
    void paintState();

    std::string alias_;
    Run run_;
    Values values_;
    QString detailText_;
    StatusDot* dot_;
    KitText* aliasText_;
    KitText* secondLine_;
    KitText* word_;
    KitText* detail_;
    BusyIndicator* busy_;
    SymbolMenuButton* actions_;
    std::vector<std::pair<RemotePageHost::Action, QAction*>> items_;
    QMessageBox* confirmation_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
};

}  // namespace vazadar
