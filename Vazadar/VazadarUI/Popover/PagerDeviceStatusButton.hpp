#pragma once
// The pager's device status button: keypad, phone pad and setup-check segments, each a
// button that opens its settings, with a help text that says the state.
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "Vazadar/VazadarApp/Popover/CheckSetupStatus.hpp"
#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarUI/Popover/PagerDeviceStatusTone.hpp"

namespace vazadar {

class PagerOpticalCenter;
class PagerStatusSegment;

struct PagerDeviceStatus {
    bool keypadConnected = false;
    bool keypadReleased = false;
    bool phoneEnabled = false;
    bool phoneConnected = false;
    CheckSetupStatus checkSetupStatus = CheckSetupStatus::ok;

    bool operator==(const PagerDeviceStatus&) const = default;
};

class PagerDeviceStatusButton : public QWidget {
public:
    struct Opens {
        std::function<void()> keypadSettings;
        std::function<void()> phoneSettings;
        std::function<void()> checkSetup;
    };

    explicit PagerDeviceStatusButton(std::shared_ptr<PagerOpticalCenter> centres, QWidget* parent = nullptr);

    // With `animate`, segments whose tone or status changed cross-fade over 0.3 s; under
    // `reduceMotion` the press scale jumps too.
    void apply(const PagerBarMetrics& metrics, const PagerDeviceStatus& status, Opens opens, bool reduceMotion = false,
               bool animate = false);
    const PagerDeviceStatus& status() const { return status_; }
    // The panel closed: no segment stays highlighted.
    void panelClosed();

    // The tone and help text of a segment.
    static std::pair<PagerDeviceStatusTone, std::string> describe(PagerBarMetrics::StatusSegment segment,
                                                                  const PagerDeviceStatus& status);

    PagerStatusSegment* segment(PagerBarMetrics::StatusSegment segment) const { return segments_[size_t(segment)]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<PagerStatusSegment*, 3> segments_{};
    PagerBarMetrics metrics_;
    PagerDeviceStatus status_;
    Opens opens_;
};

}  // namespace vazadar
