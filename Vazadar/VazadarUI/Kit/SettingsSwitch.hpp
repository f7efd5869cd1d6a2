#pragma once
// The settings switch: a capsule 44 × 26, gold when on, with a knob 20 across that slides to
// the trailing end when on. Seen by accessibility as a checkable button named by its label.
// Disabled it is drawn at 0.45 opacity and does not change.
#include <QAbstractButton>
#include <QVariantAnimation>

class QPainter;

namespace vazadar {

class SettingsSwitch : public QAbstractButton {
public:
    static constexpr double trackWidth = 44;
    static constexpr double trackHeight = 26;
    static constexpr double knobDiameter = 20;

    explicit SettingsSwitch(const QString& label = {}, bool on = false, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(int(trackWidth), int(trackHeight)); }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // 0 with the knob at the leading end, 1 at the trailing end (mid-slide between).
    double knobPosition() const { return knob_; }
    double drawnOpacity() const { return isEnabled() ? 1.0 : 0.45; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void paintFace(QPainter& painter);
    void slideTo(double target);

    double knob_ = 0;
    QVariantAnimation slide_;
};

// The kit's switch bound to a Bool: its label names it for accessibility only.
using GoldSwitch = SettingsSwitch;

}  // namespace vazadar
