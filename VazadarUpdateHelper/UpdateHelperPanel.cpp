#include "VazadarUpdateHelper/UpdateHelperPanel.hpp"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarUpdates/Progress/UpdateProgressCopy.hpp"

namespace vazadar {

UpdateHelperPanel::UpdateHelperPanel() = default;
UpdateHelperPanel::~UpdateHelperPanel() = default;

void UpdateHelperPanel::showPanel(const std::string& heading) {
    panel_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setFixedSize(320, 110);
    panel_->setWindowTitle(QString::fromUtf8(UpdateProgressCopy::windowTitle.data(), static_cast<int>(UpdateProgressCopy::windowTitle.size())));
    auto* layout = new QVBoxLayout(panel_.get());
    label_ = new QLabel(QString::fromStdString(heading));
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    layout->addWidget(label_);
    layout->addWidget(bar);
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
    if (!label_) return;
    // Completes because the main thread keeps pumping while the install thread works.
    QMetaObject::invokeMethod(
        label_,
        [label = label_] {
            label->setText(QString::fromUtf8(UpdateProgressCopy::helperRestarting.data(), static_cast<int>(UpdateProgressCopy::helperRestarting.size())));
            label->repaint();
        },
        Qt::BlockingQueuedConnection);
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
