#include "Vazadar/VazadarUI/Popover/PagerDeviceStatusButton.hpp"

#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Popover/PagerStatusSegment.hpp"

namespace vazadar {

using Segment = PagerBarMetrics::StatusSegment;
using Tone = PagerDeviceStatusTone;

PagerDeviceStatusButton::PagerDeviceStatusButton(std::shared_ptr<PagerOpticalCenter> centres, QWidget* parent)
    : QWidget(parent) {
    for (Segment segment : {Segment::keypad, Segment::phone, Segment::checkSetup}) {
        auto* button = new PagerStatusSegment(segment, centres, this);
        segments_[size_t(segment)] = button;
        connect(button, &QAbstractButton::clicked, this, [this, segment] {
            const auto& open = segment == Segment::keypad  ? opens_.keypadSettings
                               : segment == Segment::phone ? opens_.phoneSettings
                                                           : opens_.checkSetup;
            if (open) open();
        });
    }
}

std::pair<Tone, std::string> PagerDeviceStatusButton::describe(Segment segment, const PagerDeviceStatus& status) {
    switch (segment) {
        case Segment::keypad:
            if (!status.keypadConnected) return {Tone::disconnected, "Keypad not connected, open keypad settings"};
            if (!status.keypadReleased) return {Tone::connected, "Keypad connected, open keypad settings"};
            return {Tone::released, "Keypad connected but released, open keypad settings"};
        case Segment::phone:
            if (status.phoneConnected) return {Tone::connected, "Phone connected, open phone settings"};
            if (status.phoneEnabled) return {Tone::disconnected, "Phone not connected, open phone settings"};
            return {Tone::disabled, "Phone pad disabled, open phone settings"};
        case Segment::checkSetup:
            switch (status.checkSetupStatus) {
                case CheckSetupStatus::ok: return {Tone::connected, "Setup OK, open Check setup"};
                case CheckSetupStatus::warning: return {Tone::released, "Setup needs a look, open Check setup"};
                case CheckSetupStatus::problem: return {Tone::disconnected, "Setup problem found, open Check setup"};
            }
    }
    return {Tone::disabled, {}};
}

void PagerDeviceStatusButton::apply(const PagerBarMetrics& metrics, const PagerDeviceStatus& status, Opens opens,
                                    bool reduceMotion, bool animate) {
    metrics_ = metrics;
    status_ = status;
    opens_ = std::move(opens);
    const double s = metrics.scale();
    const double cell = 36 * s;
    for (auto* button : segments_) {
        const auto [tone, text] = describe(button->segment(), status);
        const CheckSetupStatus shown = button->segment() == Segment::checkSetup ? status.checkSetupStatus : CheckSetupStatus::ok;
        button->apply(metrics, tone, shown, reduceMotion, animate && !reduceMotion);
        const QString help = QString::fromStdString(text);
        button->setToolTip(help);
        button->setAccessibleName(help);
        // Segments side by side with a one-point separator between them.
        button->move(int(std::lround(size_t(button->segment()) * (cell + 1))), 0);
    }
    setFixedSize(int(std::ceil(3 * cell + 2)), int(std::ceil(cell)));
    update();
}

void PagerDeviceStatusButton::panelClosed() {
    for (auto* button : segments_) button->resetHover();
}

void PagerDeviceStatusButton::paintEvent(QPaintEvent*) {
    const double cell = 36 * metrics_.scale();
    QPainter p(this);
    QColor separator(0xF2, 0xEA, 0xD8);
    separator.setAlphaF(0.16f);
    for (int i = 1; i <= 2; ++i) p.fillRect(QRectF(i * cell + (i - 1), 0, 1, cell), separator);
}

}  // namespace vazadar
