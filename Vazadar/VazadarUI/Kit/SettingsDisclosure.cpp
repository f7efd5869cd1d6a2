#include "Vazadar/VazadarUI/Kit/SettingsDisclosure.hpp"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitSymbols.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

class DisclosureToggle final : public QToolButton {
public:
    explicit DisclosureToggle(const QString& title, QWidget* parent) : QToolButton(parent) {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(KitFonts::text(this, 13, QFont::Medium));
        return QSize(metrics.horizontalAdvance(text()) + 22, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitSymbols::paint(painter, isChecked() ? "chevron.down" : "chevron.right", QRectF(0, 7, 10, 10),
                          theme.secondaryText(), 1.4);
        painter.setPen(theme.text);
        painter.setFont(KitFonts::text(this, 13, QFont::Medium));
        painter.drawText(QRectF(rect()).adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

}  // namespace

SettingsDisclosure::SettingsDisclosure(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), toggle_(new DisclosureToggle(title, this)), content_(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(toggle_, 0, Qt::AlignLeft);
    if (content_) {
        column->addWidget(content_);
        content_->setVisible(false);
    }
    connect(toggle_, &QToolButton::toggled, this, [this](bool open) {
        if (content_) content_->setVisible(open);
    });
}

bool SettingsDisclosure::isOpen() const { return toggle_->isChecked(); }

void SettingsDisclosure::setOpen(bool open) { toggle_->setChecked(open); }

}  // namespace vazadar
