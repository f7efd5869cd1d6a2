#pragma once
// The tray icon through QSystemTrayIcon.
#include <QSystemTrayIcon>

#include <memory>

#include "Vazadar/VazadarUI/Shell/TrayBackend.hpp"

namespace vazadar {

class QtTrayBackend final : public TrayBackend {
public:
    QtTrayBackend();
    bool available() const override;
    void show() override;
    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    QRect geometry() const override;
    void setOnActivated(std::function<void()> handler) override;

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::function<void()> onActivated_;
};

}  // namespace vazadar
