#pragma once
// One segment of the pager's device status button: a tinted half face with the keypad, phone
// or setup-check glyph at its optical centre; brightens on hover, shrinks while pressed.
#include <QAbstractButton>
#include <QPainter>

#include <memory>
#include <optional>

#include "Vazadar/VazadarApp/Popover/CheckSetupStatus.hpp"
#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Popover/PagerDeviceStatusTone.hpp"

namespace vazadar {

class PagerOpticalCenter;
class PagerTween;

class PagerStatusSegment : public QAbstractButton {
public:
    enum class State { normal, hover, pressed };

    PagerStatusSegment(PagerBarMetrics::StatusSegment segment, std::shared_ptr<PagerOpticalCenter> centres,
                       QWidget* parent = nullptr);
    ~PagerStatusSegment() override;

    // With `animate`, a change of tone or status cross-fades from the face shown before over
    // 0.3 s. The press scale eases to 0.94 and back over 0.12 s, at once under `reduceMotion`.
    void apply(const PagerBarMetrics& metrics, PagerDeviceStatusTone tone, CheckSetupStatus status,
               bool reduceMotion = false, bool animate = false);
    PagerBarMetrics::StatusSegment segment() const { return segment_; }
    PagerDeviceStatusTone tone() const { return tone_; }
    State state() const;
    bool hovering() const { return hovering_; }
    void resetHover();
    // 1 at rest, 0.94 while pressed, in between while it eases.
    double pressScale() const;
    PagerTween& pressTween() const { return *press_; }
    PagerTween& fadeTween() const { return *fade_; }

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
    void paintFace(QPainter& p, PagerDeviceStatusTone tone, CheckSetupStatus status, State state) const;
    void followPress();

    PagerBarMetrics::StatusSegment segment_;
    std::shared_ptr<PagerOpticalCenter> centres_;
    PagerBarMetrics metrics_;
    PagerDeviceStatusTone tone_ = PagerDeviceStatusTone::disconnected;
    CheckSetupStatus status_ = CheckSetupStatus::ok;
    bool hovering_ = false;
    bool reduceMotion_ = false;
    bool applied_ = false;
    // The face faded out while the new one fades in.
    std::optional<std::pair<PagerDeviceStatusTone, CheckSetupStatus>> previous_;
    std::unique_ptr<PagerTween> fade_;
    std::unique_ptr<PagerTween> press_;
};

}  // namespace vazadar
