#pragma once
// A small round status light; with `glow`, a halo of its own colour around it. Hidden from
// accessibility.
#include <QColor>
#include <QWidget>

namespace vazadar {

class StatusDot : public QWidget {
public:
    static constexpr double glowRadius = 3.5;
    static constexpr double glowOpacity = 0.9;

    StatusDot(QColor colour, double size, bool glowing, QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    void setColour(QColor colour);
    bool glowing() const { return glowing_; }
    void setGlowing(bool glowing);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    double size_;
    bool glowing_;
};

}  // namespace vazadar
