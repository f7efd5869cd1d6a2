#pragma once
// Real parts around a frame loop: a stopped session tracker under a pad session feed with demo
// sessions, the frosted key renderer, and ticks stepped through the loop's scheduling seam.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/FrameLoop/FrameLoop.hpp"
#include "Vazadar/VazadarApp/Sessions/PadSessionFeed.hpp"
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"
#include "tests/support/SessionSnapshots.hpp"
#include "tests/support/StoppedTracker.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {

class FrameLoopTestAccess {
public:
    static void sync(FrameLoop& loop) { loop.queue_->sync([] {}); }
    static double interval(FrameLoop& loop) {
        return loop.queue_->sync([&] { return loop.interval_; });
    }
    static FrameLoop::Mode loopMode(FrameLoop& loop) {
        return loop.queue_->sync([&] { return loop.loopMode_; });
    }
    static bool suspended(FrameLoop& loop) {
        return loop.queue_->sync([&] { return loop.suspended_; });
    }
    static std::array<std::optional<std::vector<uint8_t>>, 9> lastJPEG(FrameLoop& loop) {
        return loop.queue_->sync([&] { return loop.lastJPEG_; });
    }
    static bool hasQuestionFrame(FrameLoop& loop) {
        return loop.queue_->sync([&] { return loop.questionPresentationFrame_.has_value(); });
    }
    static std::optional<std::vector<KeyImage>> nativeDenyFrame(FrameLoop& loop) {
        return loop.queue_->sync([&]() -> std::optional<std::vector<KeyImage>> {
            if (!loop.nativeDenyFrame_) return std::nullopt;
            return loop.nativeDenyFrame_->images;
        });
    }
    static bool hasNativeDenyCandidate(FrameLoop& loop) {
        return loop.queue_->sync([&] { return loop.nativeDenyCandidate_.has_value(); });
    }
    static void reschedule(FrameLoop& loop, bool force) {
        loop.queue_->sync([&] { loop.reschedule(force); });
    }
    static void setIdle(FrameLoop& loop, bool idle) {
        std::lock_guard guard(loop.lock_);
        loop.shared_.metrics.idle = idle;
    }
    static uint64_t navigationRevision(FrameLoop& loop) {
        std::lock_guard guard(loop.lock_);
        return loop.shared_.navigationRevision;
    }
    static int64_t requestedPage(FrameLoop& loop) {
        std::lock_guard guard(loop.lock_);
        return loop.shared_.page;
    }
    static FrameLoop::PadCapture capture(FrameLoop& loop) {
        return loop.queue_->sync([&] { return loop.capture(); });
    }
};

namespace testing {

// A clock the test sets and a timer the test steps: each step runs the newest tick closure
// on the frame queue and waits for it.
class SteppedScheduling {
public:
    FrameLoopScheduling scheduling() {
        FrameLoopScheduling s;
        s.now = [this] {
            std::lock_guard guard(lock_);
            return now_;
        };
        s.start = [this](SerialQueue& queue, double interval, std::function<void()> tick) {
            std::lock_guard guard(lock_);
            queue_ = &queue;
            tick_ = std::move(tick);
            interval_ = interval;
            ++starts_;
            const uint64_t generation = ++generation_;
            return [this, generation] {
                std::lock_guard guard(lock_);
                ++cancels_;
                if (generation_ == generation) tick_ = nullptr;
            };
        };
        return s;
    }
    void setNow(Date now) {
        std::lock_guard guard(lock_);
        now_ = now;
    }
    void advance(double seconds) {
        std::lock_guard guard(lock_);
        now_ = now_.addingTimeInterval(seconds);
    }
    Date now() {
        std::lock_guard guard(lock_);
        return now_;
    }
    // Runs one scheduled tick; false when no timer runs.
    bool step() {
        std::function<void()> tick;
        SerialQueue* queue;
        {
            std::lock_guard guard(lock_);
            tick = tick_;
            queue = queue_;
        }
        if (!tick || !queue) return false;
        queue->sync(tick);
        return true;
    }
    bool running() {
        std::lock_guard guard(lock_);
        return static_cast<bool>(tick_);
    }
    double interval() {
        std::lock_guard guard(lock_);
        return interval_;
    }
    int starts() {
        std::lock_guard guard(lock_);
        return starts_;
    }

private:
    std::mutex lock_;
    Date now_ = Date{800000000};
    SerialQueue* queue_ = nullptr;
    std::function<void()> tick_;
    double interval_ = 0;
    int starts_ = 0;
    int cancels_ = 0;
    uint64_t generation_ = 0;
};

// Records what the loop's callbacks receive (on the frame queue).
struct LoopRecorder {
    std::mutex lock;
    std::vector<PadPlan> layouts;
    std::vector<FrameLoop::PlanInfo> plans;
    std::vector<PadImageRef> previews;
    std::vector<PadPlan> layoutPreviews;
    std::vector<FrameLoop::SessionKeyFrames> keyFrames;
    struct PhoneFrame {
        std::optional<PadTileLayout> layout;  // absent for the standard layout
        std::string identity;
        FrameLoop::PhoneTiles tiles;
        uint64_t stamp = 0;
    };
    std::vector<PhoneFrame> phoneFrames;

    FrameLoop::Callbacks callbacks() {
        FrameLoop::Callbacks c;
        c.onLayoutChange = [this](const PadPlan& plan) {
            std::lock_guard guard(lock);
            layouts.push_back(plan);
        };
        c.onPlanChange = [this](const FrameLoop::PlanInfo& info) {
            std::lock_guard guard(lock);
            plans.push_back(info);
        };
        c.onPreview = [this](const PadImageRef& image) {
            std::lock_guard guard(lock);
            previews.push_back(image);
        };
        c.onLayoutPreview = [this](const PadPlan& plan, const PadImageRef&) {
            std::lock_guard guard(lock);
            layoutPreviews.push_back(plan);
        };
        c.onPhoneFrame = [this](int64_t, int64_t, const std::string& identity, const FrameLoop::PhoneTiles& tiles,
                                uint64_t stamp) {
            std::lock_guard guard(lock);
            phoneFrames.push_back({std::nullopt, identity, tiles, stamp});
        };
        c.onPhoneLayoutFrame = [this](const PadTileLayout& layout, int64_t, int64_t, const std::string& identity,
                                      const FrameLoop::PhoneTiles& tiles, uint64_t stamp) {
            std::lock_guard guard(lock);
            phoneFrames.push_back({layout, identity, tiles, stamp});
        };
        c.onSessionKeyFrames = [this](const FrameLoop::SessionKeyFrames& frames) {
            std::lock_guard guard(lock);
            keyFrames.push_back(frames);
        };
        return c;
    }
    size_t layoutCount() {
        std::lock_guard guard(lock);
        return layouts.size();
    }
    size_t planCount() {
        std::lock_guard guard(lock);
        return plans.size();
    }
    size_t previewCount() {
        std::lock_guard guard(lock);
        return previews.size();
    }
};

// n idle Claude Code sessions in slots 0...n-1.
inline std::vector<SessionSnapshot> idleSessions(int n) {
    std::vector<SessionSnapshot> list;
    for (int i = 0; i < n; ++i) {
        std::string id = "s";
        id.append(std::to_string(i));
        list.push_back(session(id, i));
    }
    return list;
}

}  // namespace testing
}  // namespace vazadar
