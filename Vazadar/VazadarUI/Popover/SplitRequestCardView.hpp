#pragma once
// The focused session's request on one tall card. At rest it shows the tile already rendered for
// its key; the wheel scrolls the body, and each new offset is drawn off the main thread by the
// card's own render queue. Another request starts again at offset 0. Main thread only.
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "Vazadar/VazadarApp/Popover/SplitRequestCardIdentity.hpp"
#include "Vazadar/VazadarUI/Popover/SplitRequestCardRenderQueue.hpp"
#include "VazadarRender/Tiles/SplitRequestContent.hpp"

namespace vazadar {

class PopoverScrollView;

class SplitRequestCardView : public QWidget {
public:
    explicit SplitRequestCardView(QWidget* parent = nullptr, SplitRequestCardRenderQueue::Drawer drawer = {});

    // Width and height in pixels; the card is width / scale by height / scale points.
    void apply(const SplitRequestContent& content, int64_t width, int64_t height, double scale, QImage rest,
               const SplitRequestCardIdentity& identity);

    double scroll() const { return scroll_; }
    double maxScroll() const { return maxScroll_; }
    const SplitRequestCardRenderQueue& renderQueue() const { return *queue_; }
    // The picture drawn now: the scrolled one above offset 0, else the resting one.
    QImage shownImage() const;
    // One wheel movement of `distance` points (negative moves the body up).
    void scrollBy(double distance);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void measure();
    void setScroll(double scroll);

    SplitRequestCardRenderQueue* queue_;
    PopoverScrollView* surface_;
    std::optional<SplitRequestContent> content_;
    std::optional<SplitRequestCardIdentity> identity_;
    int64_t width_ = 0;
    int64_t height_ = 0;
    double scale_ = 1;
    QImage rest_;
    double scroll_ = 0;
    double maxScroll_ = 0;
};

}  // namespace vazadar
