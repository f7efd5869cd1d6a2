#include "Vazadar/VazadarUI/Popover/PopoverFooter.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Popover/FooterButton.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Popover/WhatsNewMessageText.hpp"

namespace vazadar {

namespace {

QHBoxLayout* row(QVBoxLayout* column, int top, int bottom, int spacing = -1) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(8, top, 8, bottom);
    if (spacing >= 0) line->setSpacing(spacing);
    column->addLayout(line);
    return line;
}

}  // namespace

PopoverFooter::PopoverFooter(const std::optional<BetaUpdateNotice>& updateNotice, const PopoverActions& actions,
                             QWidget* parent)
    : QWidget(parent), actions_(actions) {
    const Theme theme = Theme::of(parent);
    const auto add = [this](FooterButton* button) {
        buttons_.push_back(button);
        return button;
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* first = row(column, 5, 0);
    first->addWidget(add(new FooterButton("Send Feedback…", {}, [this] { if (actions_.feedback) actions_.feedback(); }, this)));
    first->addWidget(add(new FooterButton("Report a Bug…", {}, [this] { if (actions_.reportBug) actions_.reportBug(); }, this)));
    first->addStretch(1);

    if (actions_.snapshot) {
        auto* second = row(column, 5, 0);
        second->addWidget(add(new FooterButton("Save Keypad Snapshot", {}, [this] { (*actions_.snapshot)(); }, this)));
        second->addStretch(1);
    }

    auto* third = row(column, 5, 5, 4);
    const auto openSettings = [this] {
        if (actions_.settings) actions_.settings(std::nullopt, std::nullopt);
    };
    const auto quit = [this] {
        if (actions_.quit) actions_.quit();
    };
    third->addWidget(add(new FooterButton("Settings…", "Ctrl+,", openSettings, this)));
    third->addStretch(1);
    third->addWidget(add(new FooterButton("Quit Vazadar", "Ctrl+Q", quit, this)));
    auto* settingsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    settingsKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(settingsKey, &QShortcut::activated, this, openSettings);
    auto* quitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quitKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(quitKey, &QShortcut::activated, this, quit);

    if (!updateNotice) return;
    auto* notice = new QVBoxLayout;
    notice->setContentsMargins(0, 0, 0, 10);
    notice->setSpacing(0);
    column->addLayout(notice);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(16, 1, 16, 0);
    auto* available = new QLabel(QString::fromStdString(updateNotice->availabilityText()), this);
    available->setTextFormat(Qt::PlainText);
    available->setFont(AppFonts::monoFontFor(available, 10.5, QFont::Normal));
    available->setStyleSheet(QString("color: %1;").arg(theme.faint.name(QColor::HexArgb)));
    line->addWidget(available);
    line->addStretch(1);
    download_ = new QPushButton("Download", this);
    download_->setFlat(true);
    download_->setCursor(Qt::PointingHandCursor);
    download_->setFont(AppFonts::fontFor(download_, 12, QFont::DemiBold));
    download_->setStyleSheet(QString("QPushButton { color: %1; border: none; padding: 0; background: transparent; }")
                                 .arg(theme.goldText.name(QColor::HexArgb)));
    const std::string address = updateNotice->downloadURL;
    connect(download_, &QPushButton::clicked, this, [this, address] {
        const auto url = URL::fromString(address);
        if (url && actions_.download) actions_.download(*url);
    });
    line->addWidget(download_);
    notice->addLayout(line);
    if (updateNotice->message) {
        noticeMessage_ = new WhatsNewMessageText(this);
        noticeMessage_->setFont(AppFonts::monoFontFor(noticeMessage_, 10.5, QFont::Normal));
        noticeMessage_->setInk(theme.faint);
        const QString message = QString::fromStdString(*updateNotice->message);
        noticeMessage_->setMessage(message);
        noticeMessage_->setToolTip(Qt::convertFromPlainText(message));
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(16, 2, 16, 0);
        holder->addWidget(noticeMessage_);
        notice->addLayout(holder);
    }
}


}  // namespace vazadar
