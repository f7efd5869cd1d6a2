#pragma once
// What lies behind the whole popover. Widgets cannot blur what is behind a window, so the
// material is a fill: forced dark when `dark`, else the window colour of the inherited theme.
// `dark` is fixed when the backdrop is made. Takes no clicks.
#include <QWidget>

namespace vazadar {

class PopoverBackdrop : public QWidget {
public:
    static constexpr QColor darkFill() { return QColor(18, 16, 15); }

    explicit PopoverBackdrop(bool dark, QWidget* parent = nullptr);
    bool dark() const { return dark_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const bool dark_;
};

}  // namespace vazadar
