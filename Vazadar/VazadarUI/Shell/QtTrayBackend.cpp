#include "Vazadar/VazadarUI/Shell/QtTrayBackend.hpp"

namespace vazadar {

QtTrayBackend::QtTrayBackend() : icon_(std::make_unique<QSystemTrayIcon>()) {
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context) return;
        if (onActivated_) onActivated_();
    });
}

bool QtTrayBackend::available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }
void QtTrayBackend::show() { icon_->show(); }
void QtTrayBackend::setIcon(const QIcon& icon) { icon_->setIcon(icon); }
void QtTrayBackend::setToolTip(const QString& text) { icon_->setToolTip(text); }
QRect QtTrayBackend::geometry() const { return icon_->geometry(); }
void QtTrayBackend::setOnActivated(std::function<void()> handler) { onActivated_ = std::move(handler); }

}  // namespace vazadar
