#include "Vazadar/VazadarUI/Kit/Row.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsRowBox.hpp"

namespace vazadar {

namespace {

// The title and caption: ideally each on one line, wrapping when narrower.
class LabelColumn final : public QWidget {
public:
    explicit LabelColumn(QWidget* parent) : QWidget(parent) {}
    QSize sizeHint() const override {
        double width = 0;
        for (auto* text : findChildren<KitText*>()) {
            double line = 0;
            for (const auto& part : text->text().split(u'\n'))
                line = std::max(line, QFontMetricsF(text->font()).horizontalAdvance(part));
            width = std::max(width, line);
        }
        const int w = int(std::ceil(width)) + 1;
        return QSize(w, heightForWidth(w));
    }
};

}  // namespace

Row::Row(const QString& title, std::optional<QString> caption, QWidget* parent)
    : QWidget(parent),
      title_(new KitText(title, {15, QFont::Medium}, [](const Theme& t) { return t.text; })),
      labels_(new LabelColumn(this)),
      controls_(new QWidget(this)),
      controlRow_(new QHBoxLayout(controls_)),
      box_(new SettingsRowBox(SettingsRowLayout{16, 12, 220}, this)) {
    auto* column = new QVBoxLayout(labels_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    title_->setParent(labels_);
    title_->setWordWrap(true);
    column->addWidget(title_);
    if (caption) {
        caption_ = new KitText(*caption, {13}, [](const Theme& t) { return t.secondaryText(); }, labels_);
        caption_->setWordWrap(true);
        column->addWidget(caption_);
    }
    controlRow_->setContentsMargins(0, 0, 0, 0);
    controlRow_->setSpacing(8);
    box_->setContentsMargins(20, 16, 20, 16);
    box_->addWidget(labels_);
    box_->addWidget(controls_);
    setMinimumHeight(40);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void Row::addTrailing(QWidget* control) {
    controlRow_->addWidget(control, 0, Qt::AlignVCenter);
    box_->invalidate();
}

bool Row::sideBySide() const { return box_->sideBySide(); }

}  // namespace vazadar
