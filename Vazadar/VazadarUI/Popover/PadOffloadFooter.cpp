#include "Vazadar/VazadarUI/Popover/PadOffloadFooter.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverSymbolButton.hpp"
#include "Vazadar/VazadarUI/Shell/QRCodeImage.hpp"

namespace vazadar {

namespace {

// The code on white with a 4-point margin, drawn without smoothing.
class QRCodeView : public QWidget {
public:
    QRCodeView(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
        setFixedSize(84 + 8, 84 + 8);
        setAccessibleName("QR code that opens the Vazadar Mobile download page");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(4, 4, 84, 84), image_);
    }

private:
    QImage image_;
};

QString colour(const QColor& c) { return QString("color: %1;").arg(c.name(QColor::HexArgb)); }

}  // namespace

PadOffloadFooter::PadOffloadFooter(QWidget* parent, std::string_view link)
    : QWidget(parent),
      title_(new QLabel("Move this pad off your screen", this)),
      body_(new QLabel("Connect a Logitech MX Creative Keypad, or scan the code to get Vazadar Mobile on your "
                       "iPhone or Android phone, then sign in.",
                       this)),
      close_(new PopoverSymbolButton("Hide this tip", 20, 10, 1.6, this)) {
    const Theme theme = Theme::of(parent);
    auto* rowLayout = new QHBoxLayout(this);
    rowLayout->setContentsMargins(10, 10, 10, 10);
    rowLayout->setSpacing(12);
    rowLayout->setAlignment(Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (auto* label : {title_, body_}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    title_->setFont(AppFonts::fontFor(title_, 13, QFont::DemiBold));
    title_->setStyleSheet(colour(theme.text));
    body_->setFont(AppFonts::fontFor(body_, 11.5, QFont::Normal));
    body_->setStyleSheet(colour(theme.dim));
    texts->addWidget(title_);
    texts->addWidget(body_);
    rowLayout->addLayout(texts, 1);

    if (const auto image = qrCodeImage(link)) {
        auto* codeColumn = new QVBoxLayout;
        codeColumn->setSpacing(4);
        codeColumn->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        qr_ = new QRCodeView(*image, this);
        scan_ = new QLabel("Scan with your phone", this);
        scan_->setTextFormat(Qt::PlainText);
        scan_->setFont(AppFonts::monoFontFor(scan_, 10.5, QFont::Normal));
        scan_->setStyleSheet(colour(theme.faint));
        codeColumn->addWidget(qr_, 0, Qt::AlignHCenter);
        codeColumn->addWidget(scan_, 0, Qt::AlignHCenter);
        rowLayout->addLayout(codeColumn);
    }

    close_->setColor(theme.dim);
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (dismiss_) dismiss_();
    });
    rowLayout->addWidget(close_, 0, Qt::AlignTop);
}

void PadOffloadFooter::apply(std::function<void()> dismiss) { dismiss_ = std::move(dismiss); }

void PadOffloadFooter::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(area, 9);
    painter.fillPath(shape, theme.surface);
    painter.setPen(QPen(theme.hair, 1));
    painter.drawPath(shape);
}

}  // namespace vazadar
