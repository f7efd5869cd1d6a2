#pragma once
// A pop-up choice of the settings pages: the closed control shows the title of the first
// option whose value equals the binding's (empty when none does) and a chevron; opened, a
// menu of every option with the current one checked. Choosing writes the option's value.
#include <QToolButton>
#include <QVariant>

#include <utility>
#include <vector>

#include "Vazadar/VazadarUI/Kit/KitBinding.hpp"

class QAction;
class QActionGroup;

namespace vazadar {

class SettingsMenu : public QToolButton {
public:
    using Option = std::pair<QVariant, QString>;

    SettingsMenu(const QString& label, std::vector<Option> options, KitBinding<QVariant> selection, double width,
                 QWidget* parent = nullptr);

    // Reads the binding again.
    void refresh();
    QString currentTitle() const;
    const std::vector<QAction*>& actions() const { return actions_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Option> options_;
    KitBinding<QVariant> selection_;
    double width_;
    QActionGroup* group_;
    std::vector<QAction*> actions_;
};

}  // namespace vazadar
