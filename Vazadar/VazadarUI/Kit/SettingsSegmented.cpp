#include "Vazadar/VazadarUI/Kit/KitShape.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSegmented.hpp"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

constexpr double segmentHeight = 30, trackInset = 3, segmentGap = 2;

class Segment final : public QAbstractButton {
public:
    Segment(const QString& title, double padding, QWidget* parent) : QAbstractButton(parent), padding_(padding) {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
    }
    QFont titleFont() const { return KitFonts::text(this, 13, isChecked() ? QFont::DemiBold : QFont::Medium); }
    QSize sizeHint() const override {
        // Wide enough for the semibold title, so selecting never moves the segments.
        const double width = QFontMetricsF(KitFonts::text(this, 13, QFont::DemiBold)).horizontalAdvance(text());
        return QSize(int(std::ceil(width + 2 * padding_)), int(segmentHeight));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void nextCheckState() override {}
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override {
        const Theme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) painter.fillPath(continuousRoundedRect(QRectF(rect()), 7), theme.selectedSegment());
        painter.setPen(isChecked() ? theme.text : theme.secondaryText());
        painter.setFont(titleFont());
        painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }

private:
    double padding_;
};

}  // namespace

SettingsSegmented::SettingsSegmented(const QString& label, std::vector<Option> options, KitBinding<QVariant> selection,
                                     double segmentPadding, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selection_(std::move(selection)) {
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(trackInset), int(trackInset), int(trackInset), int(trackInset));
    row->setSpacing(int(segmentGap));
    for (size_t i = 0; i < options_.size(); ++i) {
        auto* segment = new Segment(options_[i].second, segmentPadding, this);
        QObject::connect(segment, &QAbstractButton::clicked, this, [this, i] {
            if (selection_.set) selection_.set(options_[i].first);
            refresh();
        });
        row->addWidget(segment);
        segments_.push_back(segment);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

bool SettingsSegmented::isSelected(size_t index) const {
    return index < options_.size() && selection_.get && options_[index].first == selection_.get();
}

void SettingsSegmented::refresh() {
    for (size_t i = 0; i < segments_.size(); ++i) segments_[i]->setChecked(isSelected(i));
    update();
}

QSize SettingsSegmented::sizeHint() const {
    int width = int(2 * trackInset);
    int height = int(segmentHeight + 2 * trackInset);
    for (size_t i = 0; i < segments_.size(); ++i) width += segments_[i]->sizeHint().width() + (i ? int(segmentGap) : 0);
    return QSize(width, height);
}

void SettingsSegmented::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath track = continuousRoundedRect(QRectF(rect()), 10);
    KitShape::paint(painter, track, theme.recessed(), theme.hair);
}

}  // namespace vazadar
