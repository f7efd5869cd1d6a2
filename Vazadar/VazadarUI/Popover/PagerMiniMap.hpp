#pragma once
// The centre of the pager bar: a window of page thumbnails around the current page, the edge
// ones faded when more pages lie beyond; a click on another page jumps there when the model
// allows it.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarApp/Popover/PagerBarModel.hpp"
#include "Vazadar/VazadarApp/Popover/PagerOrbLook.hpp"

namespace vazadar {

class PagerThumbnail;
class PagerTween;

class PagerMiniMap : public QWidget {
public:
    struct Value {
        PagerBarModel model;
        PagerBarMetrics metrics;
        int64_t capacity = 1;
        std::vector<std::vector<std::optional<PagerOrbLook>>> looks;  // per page, per key
        double breath = 1;
        bool reduceMotion = false;

        // The breath counts only while some orb breathes.
        bool operator==(const Value& other) const;
    };
    struct Range {
        int64_t start = 0;
        int64_t end = 0;  // past the last shown page
        bool operator==(const Range&) const = default;
    };

    explicit PagerMiniMap(QWidget* parent = nullptr);
    ~PagerMiniMap() override;

    // Returns whether the value differed (and the map was redrawn).
    bool apply(const Value& value, std::function<void(int64_t page)> jump);
    const std::optional<Value>& value() const { return value_; }

    static Range visibleRange(int64_t capacity, int64_t pageCount, int64_t current);
    // "3 sessions, 1 waiting" or "3 sessions".
    static std::string pageValue(const PagerBarModel::Page& page);

    // The window's thumbnails in page order; leaving ones are not among them.
    std::vector<PagerThumbnail*> thumbnails() const;
    // Every slot still drawn, entering and leaving ones included, in page order.
    std::vector<int64_t> slotPages() const;
    PagerThumbnail* slotThumbnail(int64_t page) const;
    // The growth of a slot that entered or left since the map was first shown; else null.
    PagerTween* growthTween(int64_t page) const;
    QSize sizeHint() const override;

private:
    struct Slot;

    void layoutSlots();
    // Drops the slots that have finished leaving.
    void dropGone();
    Slot* find(int64_t page) const;

    std::optional<Value> value_;
    std::function<void(int64_t)> jump_;
    std::vector<std::unique_ptr<Slot>> slots_;  // page order
};

}  // namespace vazadar
