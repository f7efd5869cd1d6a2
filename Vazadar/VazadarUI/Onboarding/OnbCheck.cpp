#include "Vazadar/VazadarUI/Onboarding/OnbCheck.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

QLabel* OnbCheck::label(const QString& text, const QFont& font, const QColor& colour, bool wraps) {
    auto* l = new QLabel(text);
    l->setFont(font);
    l->setWordWrap(wraps);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

OnbCheck::OnbCheck(const QString& text, const std::optional<QString>& mono, bool pending, QWidget* parent)
    : QWidget(parent) {
    const Theme& theme = Theme::dark();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    auto* symbol = pending ? label(QStringLiteral("\u25CB"), KitFonts::text(8, QFont::Bold), theme.faint, false)
                           : label(QStringLiteral("\u2713"), KitFonts::text(10, QFont::Bold), theme.goldText, false);
    symbol->setContentsMargins(0, pending ? 4 : 3, 0, 0);
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(label(text, KitFonts::text(13), theme.text, true));
    if (mono) lines->addWidget(label(*mono, KitFonts::mono(10.5), theme.faint, true));
    row->addLayout(lines, 1);
    setAccessibleName(text);
    setAccessibleDescription(pending ? QStringLiteral("pending") : QStringLiteral("done"));
}

}  // namespace vazadar
