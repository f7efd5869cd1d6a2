#pragma once
// The strip below the key grid: page arrows, the mini map of pages, the device status button
// and the application menu button. Holds no state; reports the user's actions only through
// the closures it was given.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarApp/Popover/PagerBarModel.hpp"
#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Popover/PagerDeviceStatusButton.hpp"
#include "Vazadar/VazadarUI/Popover/PagerMiniMap.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"

class QAbstractButton;
class QMenu;

namespace vazadar {

class PagerArrowPairFace;
class PagerMenuButton;
class PagerOpticalCenter;
class PagerTween;

class PagerBar : public QWidget {
public:
    struct Fields {
        PagerBarModel model;
        double width = 0;
        std::optional<double> clock;  // seconds; absent: no breathing
        std::string previousLabel;
        std::string nextLabel;
        std::function<OrbPalette(const AgentKind&)> palette;
        std::function<void(int64_t steps)> page;
        PagerBarMetrics metrics;
        PagerDeviceStatus device;
        PagerDeviceStatusButton::Opens opens;
        std::function<void(QMenu&)> menuItems;
        bool reduceMotion = false;
    };

    // `centres` is shared by every bar the popover builds.
    explicit PagerBar(std::shared_ptr<PagerOpticalCenter> centres, QWidget* parent = nullptr);
    ~PagerBar() override;

    void apply(Fields fields);
    // The popover or keypad overlay closed: no status segment stays highlighted.
    void panelClosed();

    // Most thumbnails that fit beside the arrow and right areas; at least 1.
    static int64_t capacity(double width, const PagerBarMetrics& metrics);
    // Brightness of breathing orbs: sinks from 1 to 0.75 and back every 3.2 s; 1 without a clock
    // or under reduce motion.
    static double breath(std::optional<double> clock, bool reduceMotion);
    static CornerRadii backgroundRadii(const PagerBarMetrics& metrics);

    QAbstractButton* previousButton() const { return previous_; }
    QAbstractButton* nextButton() const { return next_; }
    PagerArrowPairFace* arrowFace() const { return face_; }
    PagerMiniMap* miniMap() const { return map_; }
    PagerDeviceStatusButton* deviceStatus() const { return status_; }
    PagerMenuButton* menuButton() const { return menu_; }
    // The arrow area fades (0.28 s) and slides 12s left (0.42 s) when no arrow is live.
    PagerTween& arrowOpacityTween() const { return *arrowOpacity_; }
    PagerTween& arrowShiftTween() const { return *arrowShift_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeArrows();
    void centreMap();

    Fields fields_;
    bool applied_ = false;
    PagerArrowPairFace* face_;
    QAbstractButton* previous_;
    QAbstractButton* next_;
    PagerMiniMap* map_;
    PagerDeviceStatusButton* status_;
    PagerMenuButton* menu_;
    std::unique_ptr<PagerTween> arrowOpacity_;
    std::unique_ptr<PagerTween> arrowShift_;  // multiples of -12s
};

}  // namespace vazadar
