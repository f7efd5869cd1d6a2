#pragma once
// A line one point high in the theme's hair colour, as wide as offered, indented on the
// leading side.
#include <QWidget>

namespace vazadar {

class Hairline : public QWidget {
public:
    explicit Hairline(double inset = 0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double inset_;
};

}  // namespace vazadar
