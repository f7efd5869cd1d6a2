#pragma once
// Reports each vertical wheel movement, in points, to a closure; takes no focus.
#include <QWidget>

#include <functional>

namespace vazadar {

class PopoverScrollView : public QWidget {
public:
    explicit PopoverScrollView(QWidget* parent = nullptr);
    void apply(std::function<void(double)> onScroll) { onScroll_ = std::move(onScroll); }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    std::function<void(double)> onScroll_ = [](double) {};
};

}  // namespace vazadar
