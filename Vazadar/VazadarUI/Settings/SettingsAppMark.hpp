#pragma once
// The application's mark in the settings sidebar: a keypad of three by three keys, the
// centre one gold. Decorative.
#include <QWidget>

namespace vazadar {

class SettingsAppMark : public QWidget {
public:
    explicit SettingsAppMark(double size, QWidget* parent = nullptr);

    // The key rectangles, row by row, in a mark of side `size`.
    static std::vector<QRectF> keys(double size);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};

}  // namespace vazadar
