#pragma once
// A segmented choice of the settings pages: one segment per option on a recessed track; the
// segment whose value equals the binding's is selected. A container named by `label` whose
// segments are buttons named by their titles.
#include <QVariant>
#include <QWidget>

#include <utility>
#include <vector>

#include "Vazadar/VazadarUI/Kit/KitBinding.hpp"

class QAbstractButton;

namespace vazadar {

class SettingsSegmented : public QWidget {
public:
    using Option = std::pair<QVariant, QString>;

    SettingsSegmented(const QString& label, std::vector<Option> options, KitBinding<QVariant> selection,
                      double segmentPadding = 14, QWidget* parent = nullptr);

    // Reads the binding again.
    void refresh();
    const std::vector<QAbstractButton*>& segments() const { return segments_; }
    bool isSelected(size_t index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Option> options_;
    KitBinding<QVariant> selection_;
    std::vector<QAbstractButton*> segments_;
};

}  // namespace vazadar
