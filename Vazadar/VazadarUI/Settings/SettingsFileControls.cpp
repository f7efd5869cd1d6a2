#include "Vazadar/VazadarUI/Settings/SettingsFileControls.hpp"

#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/Section_.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Settings/DialogSettingsFileChooser.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsImportSheet.hpp"

namespace vazadar {

namespace {

SettingsButton* largeSecondary(const QString& title) {
    return new SettingsButton(title, SettingsButtonKind::secondary, {.large = true});
}

}  // namespace

SettingsFileControls::SettingsFileControls(std::shared_ptr<SettingsFileHost> host, bool embedded,
                                           std::shared_ptr<SettingsFileChooser> chooser, QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<SettingsFileControlsModel>(std::move(host))),
      chooser_(chooser ? std::move(chooser) : std::make_shared<DialogSettingsFileChooser>()),
      exportButton_(largeSecondary(QStringLiteral("Export settings…"))),
      importButton_(largeSecondary(QStringLiteral("Import settings…"))),
      undoButton_(largeSecondary(QStringLiteral("Undo import"))),
      status_(new KitText(QString(), {13}, [](const Theme& t) { return t.secondaryText(); })),
      statusBox_(new QWidget) {
    setObjectName(QStringLiteral("SettingsFileControls"));
    auto* transfer = new Row(QStringLiteral("Use your settings on another computer"),
                             QStringLiteral("Export a file, then choose which settings to import on the other computer."));
    transfer->addTrailing(exportButton_);
    transfer->addTrailing(importButton_);
    auto* undo = new Row(QStringLiteral("Undo the last import"),
                         QStringLiteral("Before each import, Vazadar keeps this computer’s previous settings until you quit."));
    undo->addTrailing(undoButton_);
    status_->setWraps(true);
    auto* statusLayout = new QVBoxLayout(statusBox_);
    statusLayout->setContentsMargins(20, 12, 20, 12);
    statusLayout->addWidget(status_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (embedded) {
        outer->addWidget(transfer);
        outer->addWidget(undo);
        outer->addWidget(statusBox_);
    } else {
        auto* card = new Card(0);
        card->add(transfer);
        card->add(undo);
        card->add(statusBox_);
        outer->addWidget(new Section_(QStringLiteral("Settings file"), std::nullopt, card));
    }

    connect(exportButton_, &QAbstractButton::clicked, this, [this] { exportSettings(); });
    connect(importButton_, &QAbstractButton::clicked, this, [this] { importSettings(); });
    connect(undoButton_, &QAbstractButton::clicked, this, [this] { model_->undoImport(); });
    modelObserver_ = model_->addObserver([this] { follow(); });
    follow();
}

SettingsFileControls::~SettingsFileControls() {
    model_->removeObserver(modelObserver_);
    // The sheet belongs to the window and would outlive the block it reports to.
    delete sheet_.data();
}

void SettingsFileControls::exportSettings() {
    const SettingsFileChooser::Request request{SettingsFileChooser::Purpose::save, QStringLiteral("Export settings"),
                                               QString::fromUtf8(SettingsFileControlsModel::proposedFileName)};
    chooser_->choose(window(), request, [self = QPointer(this)](std::optional<std::filesystem::path> file) {
        if (self) self->model_->finishExport(file);
    });
}

void SettingsFileControls::importSettings() {
    const SettingsFileChooser::Request request{SettingsFileChooser::Purpose::open, QStringLiteral("Import settings"), {}};
    chooser_->choose(window(), request, [self = QPointer(this)](std::optional<std::filesystem::path> file) {
        if (self) self->model_->finishImport(file);
    });
}

void SettingsFileControls::follow() {
    const auto& status = model_->status();
    status_->setText(status ? QString::fromStdString(*status) : QString());
    statusBox_->setVisible(status.has_value());
    undoButton_->setEnabled(model_->undoAvailable());

    const auto& pending = model_->pending();
    if (sheet_ && (!pending || pending->id != sheetID_)) {
        sheet_->hide();
        sheet_->deleteLater();
        sheet_.clear();
    }
    if (pending && !sheet_) {
        sheetID_ = pending->id;
        auto* model = model_.get();
        sheet_ = new SettingsImportSheet(
            pending->document, [model](const std::set<SettingsCategory>& categories) { return model->preview(categories); },
            [model] { model->cancelImport(); },
            [model](const std::set<SettingsCategory>& categories) { model->applyImport(categories); }, window());
        sheet_->setWindowModality(Qt::WindowModal);
        sheet_->open();
    } else if (sheet_) {
        sheet_->refresh();
    }
}

}  // namespace vazadar
