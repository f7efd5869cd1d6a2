#include "VazadarUpdateHelper/UpdateHelperPanel.hpp"

#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarUpdateHelper/UpdateHelperWindow.hpp"

namespace vazadar {

UpdateHelperPanel::UpdateHelperPanel() = default;
UpdateHelperPanel::~UpdateHelperPanel() = default;

void UpdateHelperPanel::showPanel(const std::string& heading) {
    panel_ = std::make_unique<UpdateHelperWindow>(heading);
    panel_->show();
}

void UpdateHelperPanel::hidePanel() {
    if (panel_) panel_->hide();
}

void UpdateHelperPanel::pump(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

void UpdateHelperPanel::showRestartingLabel() {
    if (!panel_) return;
    // Completes because the main thread keeps pumping while the install thread works.
    QMetaObject::invokeMethod(panel_.get(), [window = panel_.get()] { window->showRestartingLabel(); }, Qt::BlockingQueuedConnection);
}

void UpdateHelperPanel::showFailureAlert(const std::string& title, const std::string& text) {
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        AppLog::log(title + ": " + text);
        return;
    }
    QMessageBox alert;
    alert.setIcon(QMessageBox::Warning);
    alert.setText(QString::fromStdString(title));
    alert.setInformativeText(QString::fromStdString(text));
    alert.setTextFormat(Qt::PlainText);
    alert.setStandardButtons(QMessageBox::Ok);
    alert.exec();
}

}  // namespace vazadar
