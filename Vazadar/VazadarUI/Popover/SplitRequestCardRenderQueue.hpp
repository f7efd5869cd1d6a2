#pragma once
// Draws a split request card at a scroll offset off the main thread, one drawing at a time:
// offsets that arrive while a drawing runs fold into one pending job, the newest. Results come
// back to the main thread by a queued call and are dropped once the card is gone. One per card.
#include <QImage>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "VazadarRender/Tiles/SplitRequestContent.hpp"

namespace vazadar {

class SerialQueue;
class SplitFocusRenderer;

class SplitRequestCardRenderQueue : public QObject {
public:
    struct Job {
        SplitRequestContent content;
        double scroll = 0;
        int64_t width = 0;
        int64_t height = 0;
        double scale = 1;
    };
    // Draws one job; runs on the card's own queue. Empty: the split focus renderer.
    using Drawer = std::function<QImage(const Job&)>;

    explicit SplitRequestCardRenderQueue(Drawer drawer = {}, QObject* parent = nullptr);
    ~SplitRequestCardRenderQueue() override;

    // The last scrolled picture drawn; null when none or dropped.
    const QImage& image() const { return image_; }
    void dropImage() { image_ = {}; }
    const std::optional<Job>& pending() const { return pending_; }
    void setPending(std::optional<Job> job) { pending_ = std::move(job); }
    bool busy() const { return busy_; }
    // Called on the main thread after each picture arrives.
    void setOnImage(std::function<void()> handler) { onImage_ = std::move(handler); }

    // The largest useful scroll offset, measured on the main thread.
    double maxScroll(const SplitRequestContent& content, int64_t width, int64_t height, double scale);
    // Starts the pending job unless one is being drawn.
    void renderNext();
    // The end of a drawing: publishes it, then starts the newest pending job.
    void finish(QImage image);

private:
    Drawer drawer_;
    std::unique_ptr<SplitFocusRenderer> metrics_;
    QImage image_;
    std::optional<Job> pending_;
    bool busy_ = false;
    std::function<void()> onImage_;
    // Last, so it stops (waiting for a running drawing) before the rest goes.
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace vazadar
