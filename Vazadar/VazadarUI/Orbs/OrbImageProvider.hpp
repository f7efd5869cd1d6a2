#pragma once
// Feeds the orb views of the popover and the keypad overlay: bitmaps come from an orb raster
// cache on the provider's own queue and reach the views on the main thread (dropped when the
// provider or view went, or the visibility changed meanwhile). Animating orbs are redrawn 15
// times a second by a timer that runs only while some shown orb animates without a pad source;
// orbs of sessions on the driving pad follow the pad's frames. Main thread only.
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/DetailTiles/OrbRasterCache.hpp"
#include "Vazadar/VazadarApp/DetailTiles/ReduceMotionReading.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

class OrbImageView;

class OrbImageProvider final : public QObject {
public:
    // `now` defaults to seconds since the reference date; the reduce-motion reader to the desktop's.
    explicit OrbImageProvider(std::function<double()> now = {}, int64_t fallbackFPS = 15,
                              std::string labelPrefix = "com.vazadar", std::function<bool()> reduceMotion = {});
    ~OrbImageProvider() override;

    std::function<void(bool)> onVisibilityChange;

    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    // Brings every shown orb up to date; `force` skips each view's frame-rate limit.
    void refresh(bool force);
    void padFramesDidChange(FrameLoopSessionKeyFrames frames);

    void addView(OrbImageView* view);
    void removeView(OrbImageView* view);

    bool timerActive() const { return timer_.isActive(); }
    int64_t fallbackFPS() const { return fallbackFPS_; }
    bool reduceMotion();
    double now() const { return now_(); }

    // Makes the view's bitmap on the raster queue and hands it back on the main thread.
    void request(OrbImageView* view, const OrbImageState& state, double time);
    SerialQueue& rasterQueue() { return rasterQueue_; }

private:
    std::function<double()> now_;
    int64_t fallbackFPS_;
    bool visible_ = false;
    uint64_t generation_ = 0;
    std::set<std::string> padSessionUIDs_;
    QTimer timer_;
    std::vector<QPointer<OrbImageView>> views_;
    ReduceMotionReading reduceMotion_;
    SerialQueue rasterQueue_;
    OrbRasterCache cache_;  // on rasterQueue_ only, but for the visibility
};

}  // namespace vazadar
