#include "Vazadar/VazadarUI/Popover/WhatsNewMessageText.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"

namespace vazadar {

WhatsNewMessageText::WhatsNewMessageText(QWidget* parent) : QWidget(parent) {
    setFont(AppFonts::fontFor(this, 11.5, QFont::Normal));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WhatsNewMessageText::setMessage(const QString& message) {
    message_ = message;
    message_.remove(QChar('\r'));
    message_.replace(QChar('\n'), QChar::LineSeparator);
    setAccessibleName(message);
    lines_ = layoutLines(width());
    updateGeometry();
    update();
}

QStringList WhatsNewMessageText::layoutLines(int width) const {
    QStringList lines;
    if (message_.isEmpty() || width <= 0) return lines;
    QTextLayout layout(message_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        QString text = message_.mid(line.textStart(), line.textLength());
        text.remove(QChar::LineSeparator);
        text = text.trimmed();
        if (lines.size() == maxLines - 1 && line.textStart() + line.textLength() < message_.size()) {
            // The last allowed line of a longer message ends in "…".
            const QFontMetricsF metrics(font());
            const QString cut = text + QString::fromUtf8("…");
            lines << (metrics.horizontalAdvance(cut) <= width ? cut : metrics.elidedText(cut, Qt::ElideRight, width));
            break;
        }
        lines << text;
    }
    layout.endLayout();
    return lines;
}

int WhatsNewMessageText::heightForWidth(int width) const {
    const auto count = layoutLines(width).size();
    return static_cast<int>(std::ceil(count * QFontMetricsF(font()).lineSpacing()));
}

QSize WhatsNewMessageText::sizeHint() const { return {200, heightForWidth(width() > 0 ? width() : 200)}; }

void WhatsNewMessageText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    lines_ = layoutLines(width());
}

void WhatsNewMessageText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ink_.value_or(Theme::of(this).dim));
    const QFontMetricsF metrics(font());
    double y = metrics.ascent();
    for (const auto& line : lines_) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.lineSpacing();
    }
}

}  // namespace vazadar
