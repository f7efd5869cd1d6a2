#pragma once
// A small round status light, optionally with a soft glow around it.
#include <QColor>
#include <QWidget>

namespace vazadar {

class StatusDot : public QWidget {
public:
    StatusDot(QColor colour, double size, bool glowing, QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    void setColour(QColor colour);
    bool glowing() const { return glowing_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    double size_;
    bool glowing_;
};

}  // namespace vazadar
