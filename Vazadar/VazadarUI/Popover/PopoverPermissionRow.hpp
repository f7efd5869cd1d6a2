#pragma once
// A warning row for a missing permission: the message in up to two lines and one button
// that opens the matching help page.
#include <QWidget>

#include <optional>

#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"
#include "Vazadar/VazadarApp/Status/LivePermissionIssue.hpp"

class QLabel;

namespace vazadar {

class ConsoleButton;

class PopoverPermissionRow : public QWidget {
public:
    explicit PopoverPermissionRow(QWidget* parent = nullptr);

    void apply(const LivePermissionIssue& issue, const PopoverActions& actions);

    QLabel* messageLabel() const { return message_; }
    ConsoleButton* button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* icon_;
    QLabel* message_;
    ConsoleButton* button_;
    LivePermissionIssue issue_;
    PopoverActions actions_;
};

}  // namespace vazadar
