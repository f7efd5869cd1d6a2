#include "Vazadar/VazadarUI/Settings/SettingsImportSheet.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Settings/SettingsFileControlsModel.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsCheckbox.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

SettingsImportSheet::SettingsImportSheet(SettingsDocument document, Preview preview, std::function<void()> cancel,
                                         std::function<void(const std::set<SettingsCategory>&)> apply, QWidget* parent)
    : QDialog(parent),
      document_(std::move(document)),
      preview_(std::move(preview)),
      cancel_(std::move(cancel)),
      apply_(std::move(apply)),
      selected_(settingsCategoryAllCases.begin(), settingsCategoryAllCases.end()) {
    setObjectName(QStringLiteral("SettingsImportSheet"));
    setWindowTitle(QStringLiteral("Import settings"));
    setFixedWidth(sheetWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(16);
    stack->addWidget(new KitText(QStringLiteral("Import settings"), {20, QFont::DemiBold},
                                 [](const Theme& t) { return t.text; }, this));
    stack->addWidget(new KitText(QStringLiteral("Choose which settings to use on this computer."), {13},
                                 [](const Theme& t) { return t.dim; }, this));
    for (auto category : settingsCategoryAllCases) {
        auto* box = new SettingsCheckbox(QString::fromUtf8(title(category)), true, this);
        connect(box, &QAbstractButton::toggled, this, [this, category](bool on) {
            if (on) selected_.insert(category);
            else selected_.erase(category);
            refresh();
        });
        checkboxes_.emplace(category, box);
        stack->addWidget(box, 0, Qt::AlignLeft);
    }
    summary_ = new KitText(QString(), {11.5}, [](const Theme& t) { return t.dim; }, this);
    stack->addWidget(summary_);
    auto* note = new KitText(QStringLiteral("Hooks, remote hosts, keypad approvals and adapter permissions stay on "
                                            "this computer."),
                             {11.5}, [](const Theme& t) { return t.dim; }, this);
    note->setWraps(true);
    stack->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancelButton_ = new SettingsButton(QStringLiteral("Cancel"), SettingsButtonKind::secondary, {.large = true}, this);
    importButton_ = new SettingsButton(QStringLiteral("Import"), SettingsButtonKind::primary, {.large = true}, this);
    buttons->addWidget(cancelButton_, 0, Qt::AlignVCenter);
    buttons->addWidget(importButton_, 0, Qt::AlignVCenter);
    stack->addLayout(buttons);
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { reject(); });
    connect(importButton_, &QAbstractButton::clicked, this, [this] {
        if (answered_) return;
        answered_ = true;
        apply_(selected_);
    });
    refresh();
    fitHeight();
}

QString SettingsImportSheet::summary() const {
    auto plan = preview_(selected_);
    return QString::fromStdString(SettingsFileControlsModel::importSummary(plan.values.size(), plan.rejectedKeys.size()));
}

void SettingsImportSheet::refresh() {
    summary_->setText(summary());
    // A second plan for the button, as cheap as the first (a document holds at most 64 values).
    importButton_->setEnabled(!preview_(selected_).values.empty());
}

void SettingsImportSheet::reject() {
    if (answered_) return;
    answered_ = true;
    cancel_();
}

void SettingsImportSheet::fitHeight() {
    if (auto* stack = layout()) setFixedHeight(stack->totalHeightForWidth(sheetWidth));
}

void SettingsImportSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::of(this).window);
}

void SettingsImportSheet::showEvent(QShowEvent* event) {
    refresh();
    fitHeight();
    QDialog::showEvent(event);
}

bool SettingsImportSheet::event(QEvent* event) {
    // New fonts or theme change the text's height.
    if (event->type() == Theme::changeEventType()) fitHeight();
    return QDialog::event(event);
}

void SettingsImportSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (importButton_->isEnabled()) importButton_->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vazadar
