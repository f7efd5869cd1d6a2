#include "Vazadar/VazadarUI/Onboarding/OnboardingFrame.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Vazadar/VazadarUI/Kit/ConsoleButton.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnbCheck.hpp"

namespace vazadar {

namespace {

constexpr int kSteps = 3;

// The picture column: a warm vertical gradient with a soft accent glow behind the picture.
class PictureColumn : public QWidget {
public:
    PictureColumn(QWidget* visual, QColor accent) : accent_(accent) {
        setFixedWidth(OnboardingFrame::pictureWidth);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(visual, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::dark();
        QPainter painter(this);
        QLinearGradient ground(0, 0, 0, height());
        ground.setColorAt(0, QColor(22, 18, 15));
        ground.setColorAt(1, theme.well);
        painter.fillRect(rect(), ground);
        QRadialGradient glow(QRectF(rect()).center(), 200);
        QColor inner = accent_;
        inner.setAlphaF(0.16);
        QColor outer = accent_;
        outer.setAlphaF(0);
        glow.setColorAt(0, inner);
        glow.setColorAt(1, outer);
        painter.fillRect(rect(), glow);
    }

private:
    QColor accent_;
};

// Three capsules: the current page wide in gold, earlier ones dimmed gold, later ones hairStrong.
class PageDots : public QWidget {
public:
    explicit PageDots(int step) : step_(step) {
        setFixedSize(18 + 6 + 6 + 2 * 6, 6);
        setAccessibleName(QStringLiteral("Step %1 of %2").arg(step).arg(kSteps));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::dark();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        double x = 0;
        for (int page = 1; page <= kSteps; ++page) {
            const double w = page == step_ ? 18 : 6;
            QColor colour = page <= step_ ? theme.gold : theme.hairStrong;
            if (page < step_) colour.setAlphaF(0.45);
            painter.setBrush(colour);
            painter.drawRoundedRect(QRectF(x, 0, w, 6), 3, 3);
            x += w + 6;
        }
    }

private:
    int step_;
};

}  // namespace

int OnboardingFrame::frameHeight(int step, std::optional<double> maxHeight) {
    const double available = std::max(maxHeight.value_or(std::numeric_limits<double>::infinity()), 320.0);
    return int(std::lround(std::min(available, step == 2 ? 600.0 : 440.0)));
}

OnboardingFrame::OnboardingFrame(Page page, QWidget* visual, QWidget* content, std::optional<double> maxHeight,
                                 QWidget* parent)
    : QWidget(parent), page_(std::move(page)) {
    const Theme& theme = Theme::dark();
    Theme::set(this, theme);
    setFixedSize(width, frameHeight(page_.step, maxHeight));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme.window);
    setPalette(colours);

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(new PictureColumn(visual, page_.terraAccent ? theme.terra : theme.gold));
    auto* divider = new QWidget;
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette hair = divider->palette();
    hair.setColor(QPalette::Window, theme.hair);
    divider->setPalette(hair);
    columns->addWidget(divider);

    auto* text = new QWidget;
    text->setFixedWidth(textWidth);
    auto* stack = new QVBoxLayout(text);
    stack->setContentsMargins(28, 0, 28, 22);
    stack->setSpacing(0);

    auto* body = new QWidget;
    auto* bodyStack = new QVBoxLayout(body);
    bodyStack->setContentsMargins(0, 44, 0, 0);
    bodyStack->setSpacing(10);
    QFont header = KitFonts::mono(10, QFont::DemiBold);
    header.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    bodyStack->addWidget(OnbCheck::label(QStringLiteral("STEP %1 OF %2").arg(page_.step).arg(kSteps), header,
                                         theme.goldText, false));
    bodyStack->addWidget(content);
    bodyStack->addStretch(1);

    // The body scrolls only when it is taller than the room above the buttons.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    stack->addWidget(scroll, 1);
    stack->addSpacing(16);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(new PageDots(page_.step), 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    if (page_.secondary) {
        secondary_ = new ConsoleButton(*page_.secondary, ButtonKind::quiet);
        QObject::connect(secondary_, &QAbstractButton::clicked, this, [this] {
            if (page_.secondaryAction) page_.secondaryAction();
        });
        buttons->addWidget(secondary_);
    }
    primary_ = new ConsoleButton(page_.primary, ButtonKind::primary);
    primary_->setEnabled(!page_.primaryDisabled);
    QObject::connect(primary_, &QAbstractButton::clicked, this, [this] {
        if (page_.primaryAction) page_.primaryAction();
    });
    buttons->addWidget(primary_);
    stack->addLayout(buttons);
    columns->addWidget(text);
    setFocusPolicy(Qt::StrongFocus);
}

void OnboardingFrame::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && primary_->isEnabled()) {
        primary_->click();
        return;
    }
    if (key == Qt::Key_Escape && secondary_ && page_.secondaryCancels && secondary_->isEnabled()) {
        secondary_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vazadar
