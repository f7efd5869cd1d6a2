#include "Vazadar/VazadarUI/Popover/PopoverPermissionRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "Vazadar/VazadarUI/Kit/AppFonts.hpp"
#include "Vazadar/VazadarUI/Kit/ConsoleButton.hpp"
#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

}  // namespace

PopoverPermissionRow::PopoverPermissionRow(QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), message_(new QLabel(this)), button_(new ConsoleButton({}, ButtonKind::secondary, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    icon_->setText(QString::fromUtf8("⚠"));
    icon_->setTextFormat(Qt::PlainText);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    button_->setCompact(true);
    row->addWidget(icon_);
    row->addWidget(message_, 1);
    row->addSpacing(4);
    row->addWidget(button_);
    connect(button_, &QAbstractButton::clicked, this, [this] {
        if (actions_.openSettingsURL) actions_.openSettingsURL(issue_.settingsURL);
    });
}

void PopoverPermissionRow::apply(const LivePermissionIssue& issue, const PopoverActions& actions) {
    issue_ = issue;
    actions_ = actions;
    const Theme theme = Theme::of(this);
    const QFont font = AppFonts::fontFor(this, 11.5, QFont::Normal);
    message_->setFont(font);
    // At most two lines.
    message_->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2);
    message_->setText(QString::fromStdString(issue.message));
    message_->setStyleSheet(QStringLiteral("color: %1").arg(theme.text.name()));
    icon_->setStyleSheet(QStringLiteral("color: %1").arg(theme.oxblood.name()));
    button_->setText(QString::fromStdString(issue.buttonTitle));
    setAccessibleName(QString::fromStdString(issue.message + ", " + issue.buttonTitle));
    updateGeometry();
    update();
}

void PopoverPermissionRow::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
    p.fillPath(shape, withAlpha(theme.oxblood, 0.12));
    p.setPen(QPen(withAlpha(theme.oxblood, 0.35), 1));
    p.drawPath(shape);
}

}  // namespace vazadar
