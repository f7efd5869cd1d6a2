#pragma once
// One key of the popover grid: the key's rendered image (its detail tile, the tile feed's
// newest image, or its part of the keypad picture) clipped to a tile with continuous corners,
// a press view over it that presses the key like a keypad key, a spoken label, a tooltip and,
// for session keys, a context menu.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverModel.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverSquareRules.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverTileFeed.hpp"
#include "VazadarContracts/Pad/KeyContent.hpp"

class QMenu;

namespace vazadar {

class PopoverFeedImage;
class PopoverPressView;
class PopoverPressRegistry;

class PopoverSquare : public QWidget {
public:
    // `feed` may be null (no feed installed above); it outlives the square.
    PopoverSquare(PopoverTileFeed* feed, PopoverPressRegistry& presses, QWidget* parent = nullptr);
    ~PopoverSquare() override;

    void apply(const KeyContent& content, int64_t key, const PopoverModel& model, const PopoverActions& actions,
               std::function<void()> tap, std::function<void(const SessionSnapshot&)> review,
               Date now = Date::now());

    int64_t key() const { return key_; }
    PopoverPressView* pressView() const { return press_; }
    // Adds the context menu's items.
    void fillContextMenu(QMenu& menu) const;
    // The accessibility default action: taps when the key can be pressed.
    void accessibilityPress();
    // The image the square draws: the feed's newest while tiles are published, else the model's.
    PadImageRef shownImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    PopoverTileFeed* feed_;
    PopoverPressView* press_;
    std::unique_ptr<PopoverFeedImage> feedImage_;
    KeyContent content_;
    int64_t key_ = -1;
    PopoverTileStyle style_ = PopoverTileStyle::detail;
    PadImageRef image_;  // the detail tile, or the keypad picture in the mirror style
    std::optional<PopoverSquareRules::PixelRect> source_;  // the key's part of the keypad picture
    PopoverSquareRules::Corners corners_;
    bool enabled_ = false;
    std::optional<uint64_t> generation_;
    std::function<void(int64_t)> cancelKeyPress_;
    PopoverActions actions_;
    std::function<void()> tap_;
    std::function<void(const SessionSnapshot&)> review_;
};

}  // namespace vazadar
