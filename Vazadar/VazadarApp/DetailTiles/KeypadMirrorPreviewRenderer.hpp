#pragma once
// The popover mirror's whole-pad picture, drawn by a keypad renderer on its own queue: the
// newest request wins, stale renders (hidden, another generation, an older plan or
// appearance, a time not after the last shown one) are dropped, and each finished picture is
// handed to the delivery handler on the main queue. The renderer exists only while visible.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "Vazadar/VazadarApp/FrameLoop/PopoverPreviewRenderer.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

class KeypadMirrorPreviewRenderer final : public PopoverPreviewRenderer {
public:
    using Delivery = std::function<void(const PadPlan&, const PadImageRef&)>;

    KeypadMirrorPreviewRenderer(std::shared_ptr<MainQueue> main, RendererFactory factory, int scale,
                                std::string labelPrefix = "Vazadar");
    ~KeypadMirrorPreviewRenderer() override;

    // Set once by the owner, before requests flow.
    void setDelivery(Delivery delivery);

    void setVisible(bool visible) override;
    void setTypeface(std::optional<TypefacePreset> typeface) override;
    void request(const PadPlan& plan, const Appearance& appearance, const std::optional<DemoLoopClock>& clock,
                 double at) override;

    SerialQueue& queue() { return queue_; }
    // Renders drawn, on the queue.
    int64_t renders();
    bool hasRenderer();

private:
    struct Request {
        PadPlan plan;
        Appearance appearance;
        double clock = 0;
        std::optional<DemoLoopClock> demo;
        uint64_t generation = 0;
    };
    struct Shared {
        std::mutex lock;
        bool visible = false;
        uint64_t generation = 0;
        std::optional<Request> pending;
        std::optional<Request> latest;
        std::optional<std::pair<Request, PadImageRef>> ready;
        bool deliveryScheduled = false;
        double deliveredClock = -std::numeric_limits<double>::infinity();
        bool running = false;
        Delivery delivery;
        std::optional<TypefacePreset> typeface;
    };

    void drain();
    static void deliver(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<MainQueue> main_;
    RendererFactory factory_;
    int scale_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    SerialQueue queue_;
    std::unique_ptr<KeypadRendering> renderer_;  // on the queue only
    int64_t renders_ = 0;                        // on the queue only
};

}  // namespace vazadar
