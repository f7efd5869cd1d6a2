#include "Vazadar/VazadarUI/Prompts/BackgroundSessionsAlert.hpp"

#include <QMessageBox>
#include <QPushButton>
#include <QString>

namespace vazadar {

BackgroundSessionsAlert::Presenter BackgroundSessionsAlert::presenter(std::shared_ptr<MainQueue> main) {
    return [main = std::move(main)](const BackgroundSessionsPrompt& prompt, std::function<void()> accept) {
        main->post([prompt, accept = std::move(accept)] {
            if (ask(prompt) && accept) accept();
        });
    };
}

bool BackgroundSessionsAlert::ask(const BackgroundSessionsPrompt& prompt) {
    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setText(QString::fromStdString(prompt.title));
    box.setInformativeText(QString::fromStdString(prompt.body));
    QPushButton* acceptButton = box.addButton(QString::fromStdString(prompt.acceptTitle), QMessageBox::AcceptRole);
    QPushButton* declineButton = box.addButton(QString::fromStdString(prompt.declineTitle), QMessageBox::RejectRole);
    box.setDefaultButton(acceptButton);
    box.setEscapeButton(declineButton);
    // A tray application has no window in front: raise the alert above the others.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    return box.clickedButton() == acceptButton;
}

}  // namespace vazadar
