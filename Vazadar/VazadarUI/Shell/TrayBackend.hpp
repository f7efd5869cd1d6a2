#pragma once
// The tray host is an outside peer (a desktop's status notifier or a system tray): the
// status item talks to it through this small interface.
#include <QIcon>
#include <QRect>
#include <QString>

#include <functional>

namespace vazadar {

class TrayBackend {
public:
    virtual ~TrayBackend() = default;
    // False when the desktop has no tray; the application then runs on without an icon.
    virtual bool available() const = 0;
    virtual void show() = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    // The accessible label.
    virtual void setToolTip(const QString& text) = 0;
    // The icon's place on screen; empty when the host does not say.
    virtual QRect geometry() const = 0;
    // Called on a click on the icon.
    virtual void setOnActivated(std::function<void()> handler) = 0;
};

}  // namespace vazadar
