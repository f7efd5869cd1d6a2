#pragma once
// The tray popover: a frameless popup under the tray icon (else near the pointer). Its
// content is a placeholder until the popover's session grid lands.
#include <QWidget>

#include <functional>

namespace vazadar {

class PopoverWindow final : public QWidget {
public:
    PopoverWindow();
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
};

}  // namespace vazadar
