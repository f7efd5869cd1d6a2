#include "VazadarUpdateHelper/UpdateHelperWindow.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "VazadarUpdates/Progress/UpdateProgressCopy.hpp"

namespace vazadar {

namespace {

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

UpdateHelperWindow::UpdateHelperWindow(const std::string& heading) : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(320, 110);
    setWindowTitle(qt(UpdateProgressCopy::windowTitle));
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(qt(heading));
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    // The heading and the bar sit together in the middle of the panel.
    layout->addStretch();
    layout->addWidget(label_);
    layout->addWidget(bar);
    layout->addStretch();
}

void UpdateHelperWindow::showRestartingLabel() {
    label_->setText(qt(UpdateProgressCopy::helperRestarting));
    label_->repaint();
}

}  // namespace vazadar
