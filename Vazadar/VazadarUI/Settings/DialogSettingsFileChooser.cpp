#include "Vazadar/VazadarUI/Settings/DialogSettingsFileChooser.hpp"

#include <QFile>
#include <QFileDialog>

namespace vazadar {

void DialogSettingsFileChooser::choose(QWidget* window, const Request& request, Done done) {
    auto* dialog = new QFileDialog(window, request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    if (request.purpose == Purpose::save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDefaultSuffix(QStringLiteral("json"));
        dialog->selectFile(request.proposedName);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty()) return done(std::nullopt);
        done(std::filesystem::path(QFile::encodeName(files.front()).toStdString()));
    });
    dialog->open();
}

}  // namespace vazadar
