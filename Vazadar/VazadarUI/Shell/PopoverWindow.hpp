#pragma once
// The tray popover: a frameless popup under the tray icon (else near the pointer), sized to
// its content.
#include <QWidget>

#include <functional>

namespace vazadar {

class PopoverWindow final : public QWidget {
public:
    PopoverWindow();
    // Replaces the content; the window takes ownership.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // Called after the popup closed, whatever closed it.
    void setOnClosed(std::function<void()> handler) { onClosed_ = std::move(handler); }
    // Whether a click elsewhere closes it ("hideOnClickElsewhere"); Escape closes it otherwise.
    void setClosesOnClickElsewhere(bool closes);
    // Places the popup under `anchor` (screen coordinates), or near the pointer when empty.
    void showUnder(const QRect& anchor);

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onClosed_;
    bool closesOnClickElsewhere_ = true;
    QWidget* content_ = nullptr;
};

}  // namespace vazadar
