#pragma once
// The kit's checkbox: a box 16 across with rounded corners, gold with a check when on, and its
// label beside it in the kit's face at 13 points; a gold ring while focused from the keyboard.
// Disabled it is drawn at 0.45 opacity.
#include <QAbstractButton>

class QPainter;

namespace vazadar {

class SettingsCheckbox : public QAbstractButton {
public:
    static constexpr double boxSize = 16;
    static constexpr double labelGap = 8;

    explicit SettingsCheckbox(const QString& label, bool on = false, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void paintFace(QPainter& painter);
    QFont labelFont() const;

    bool keyboardFocus_ = false;
};

}  // namespace vazadar
