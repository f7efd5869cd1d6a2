#pragma once
// Laid over a popover key: turns mouse and keyboard downs and ups into begin, end and cancel of
// one key press, so holds work as on the keypad. No press outlives disabling, focus loss,
// deactivation or a move to another window. Main thread only.
#include <QWidget>

#include <functional>

namespace vazadar {

class PopoverPressRegistry;

class PopoverPressView : public QWidget {
public:
    // Joins `registry`, which outlives the view.
    explicit PopoverPressView(PopoverPressRegistry& registry, QWidget* parent = nullptr);
    ~PopoverPressView() override;

    // Replaces the closures, then the enabled flag; disabling cancels a running press.
    void apply(bool enabled, std::function<bool()> begin, std::function<void()> end, std::function<void()> cancel);
    bool pressEnabled() const { return enabled_; }
    bool pressing() const { return pressing_; }
    // When pressing: stops and calls cancel.
    void cancelPress();

    enum class Direction { left, right, up, down };
    // Focuses the nearest enabled key of the same registry and window in that direction.
    void moveFocus(Direction direction);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    PopoverPressRegistry* registry_;
    std::function<bool()> begin_ = [] { return false; };
    std::function<void()> end_ = [] {};
    std::function<void()> cancel_ = [] {};
    bool enabled_ = false;
    bool pressing_ = false;
};

}  // namespace vazadar
