#pragma once
// One segment of the pager's device status button: a tinted half face with the keypad, phone
// or setup-check glyph at its optical centre; brightens on hover, shrinks while pressed.
#include <QAbstractButton>

#include <memory>

#include "Vazadar/VazadarApp/Popover/CheckSetupStatus.hpp"
#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Popover/PagerDeviceStatusTone.hpp"

namespace vazadar {

class PagerOpticalCenter;

class PagerStatusSegment : public QAbstractButton {
public:
    enum class State { normal, hover, pressed };

    PagerStatusSegment(PagerBarMetrics::StatusSegment segment, std::shared_ptr<PagerOpticalCenter> centres,
                       QWidget* parent = nullptr);

    void apply(const PagerBarMetrics& metrics, PagerDeviceStatusTone tone, CheckSetupStatus status);
    PagerBarMetrics::StatusSegment segment() const { return segment_; }
    PagerDeviceStatusTone tone() const { return tone_; }
    State state() const;
    bool hovering() const { return hovering_; }
    void resetHover();

    // Fill and edge colours of a tone in a state.
    static std::pair<QColor, QColor> colours(PagerDeviceStatusTone tone, State state);
    static CornerRadii radii(PagerBarMetrics::StatusSegment segment, double s);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    PagerBarMetrics::StatusSegment segment_;
    std::shared_ptr<PagerOpticalCenter> centres_;
    PagerBarMetrics metrics_;
    PagerDeviceStatusTone tone_ = PagerDeviceStatusTone::disconnected;
    CheckSetupStatus status_ = CheckSetupStatus::ok;
    bool hovering_ = false;
};

}  // namespace vazadar
