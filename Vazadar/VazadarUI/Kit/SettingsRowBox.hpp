#pragma once
// A Qt layout over SettingsRowLayout: its first item is the label, its second the control,
// further items are neither measured nor placed. Heights follow widths (a stacked row is
// taller), so rows reflow when the window narrows.
#include <QLayout>

#include <vector>

#include "Vazadar/VazadarApp/Settings/SettingsRowLayout.hpp"

namespace vazadar {

class SettingsRowBox : public QLayout {
public:
    explicit SettingsRowBox(SettingsRowLayout rule, QWidget* parent = nullptr);
    ~SettingsRowBox() override;

    const SettingsRowLayout& rule() const { return rule_; }
    // Whether the last placement put the two side by side.
    bool sideBySide() const { return sideBySide_; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    std::vector<SettingsRowLayout::Part> parts() const;

    SettingsRowLayout rule_;
    std::vector<QLayoutItem*> items_;
    bool sideBySide_ = true;
};

}  // namespace vazadar
