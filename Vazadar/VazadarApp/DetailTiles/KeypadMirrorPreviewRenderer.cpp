#include "Vazadar/VazadarApp/DetailTiles/KeypadMirrorPreviewRenderer.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarRender/Keys/KeypadRendererCapabilities.hpp"

namespace vazadar {

KeypadMirrorPreviewRenderer::KeypadMirrorPreviewRenderer(std::shared_ptr<MainQueue> main, RendererFactory factory,
                                                         int scale, std::string labelPrefix)
    : main_(std::move(main)), factory_(std::move(factory)), scale_(scale), queue_(labelPrefix + ".popover-render") {}

KeypadMirrorPreviewRenderer::~KeypadMirrorPreviewRenderer() {
    {
        std::lock_guard guard(shared_->lock);
        shared_->pending.reset();
        shared_->visible = false;
    }
    queue_.sync([this] { renderer_.reset(); });
}

void KeypadMirrorPreviewRenderer::setDelivery(Delivery delivery) {
    std::lock_guard guard(shared_->lock);
    shared_->delivery = std::move(delivery);
}

void KeypadMirrorPreviewRenderer::setVisible(bool visible) {
    {
        std::lock_guard guard(shared_->lock);
        if (shared_->visible != visible) {
            shared_->visible = visible;
            ++shared_->generation;
            shared_->pending.reset();
            shared_->latest.reset();
            shared_->ready.reset();
            shared_->deliveredClock = -std::numeric_limits<double>::infinity();
        }
    }
    if (!visible)
        queue_.async([this, shared = shared_] {
            bool hidden;
            {
                std::lock_guard guard(shared->lock);
                hidden = !shared->visible;
            }
            if (hidden) renderer_.reset();
        });
}

void KeypadMirrorPreviewRenderer::setTypeface(std::optional<TypefacePreset> typeface) {
    std::lock_guard guard(shared_->lock);
    if (shared_->typeface == typeface) return;
    shared_->typeface = typeface;
    ++shared_->generation;
    shared_->ready.reset();
}

void KeypadMirrorPreviewRenderer::request(const PadPlan& plan, const Appearance& appearance,
                                          const std::optional<DemoLoopClock>& clock, double at) {
    bool start = false;
    {
        std::lock_guard guard(shared_->lock);
        if (!shared_->visible || !shared_->delivery) return;
        Request request{plan, appearance, at, clock, shared_->generation};
        shared_->latest = request;
        shared_->pending = std::move(request);
        if (!shared_->running) start = shared_->running = true;
    }
    if (start) queue_.async([this] { drain(); });
}

void KeypadMirrorPreviewRenderer::drain() {
    VAZADAR_DCHECK_ON(queue_);
    for (;;) {
        Request request;
        std::optional<TypefacePreset> typeface;
        {
            std::lock_guard guard(shared_->lock);
            if (!shared_->pending) {
                shared_->running = false;
                return;
            }
            request = std::move(*shared_->pending);
            shared_->pending.reset();
            if (!shared_->visible || shared_->generation != request.generation) continue;
            typeface = shared_->typeface;
        }
        if (!renderer_) renderer_ = factory_ ? factory_() : nullptr;
        auto* exporting = dynamic_cast<KeypadExportRendering*>(renderer_.get());
        if (!exporting) continue;
        if (auto* switching = dynamic_cast<KeypadTypefaceSwitching*>(renderer_.get()))
            if (switching->keypadTypeface() != typeface) switching->setKeypadTypeface(typeface);
        if (!(renderer_->appearance() == request.appearance)) renderer_->setAppearance(request.appearance);
        PadImageRef image = PadImage::fromRaster(exporting->exportPanel(request.plan.layout, scale_, request.demo,
                                                                        request.clock));
        ++renders_;
        if (!image) continue;
        bool schedule = false;
        {
            std::lock_guard guard(shared_->lock);
            if (!shared_->visible || shared_->generation != request.generation) continue;
            shared_->ready = std::pair{std::move(request), std::move(image)};
            if (!shared_->deliveryScheduled) schedule = shared_->deliveryScheduled = true;
        }
        if (schedule) main_->post([shared = shared_] { deliver(shared); });
    }
}

void KeypadMirrorPreviewRenderer::deliver(const std::shared_ptr<Shared>& shared) {
    std::optional<std::pair<Request, PadImageRef>> ready;
    Delivery delivery;
    {
        std::lock_guard guard(shared->lock);
        ready = std::move(shared->ready);
        shared->ready.reset();
        shared->deliveryScheduled = false;
        if (!ready || !shared->delivery || !shared->visible) return;
        const Request& request = ready->first;
        const bool current = shared->latest && shared->latest->plan == request.plan &&
                             shared->latest->appearance == request.appearance;
        if (shared->generation != request.generation || !current || !(request.clock > shared->deliveredClock))
            return;
        shared->deliveredClock = request.clock;
        delivery = shared->delivery;
    }
    delivery(ready->first.plan, ready->second);
}

int64_t KeypadMirrorPreviewRenderer::renders() {
    return queue_.sync([this] { return renders_; });
}

bool KeypadMirrorPreviewRenderer::hasRenderer() {
    return queue_.sync([this] { return renderer_ != nullptr; });
}

}  // namespace vazadar
