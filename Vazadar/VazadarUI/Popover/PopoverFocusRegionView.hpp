#pragma once
// One region of the popover's focus view: a dark rounded card showing the region's tile (the
// live feed image, else the model's tile), the question text, or the split request card, with
// a press surface that presses the pad key behind it. Main thread only.
#include <QImage>
#include <QWidget>

#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"
#include "Vazadar/VazadarApp/Popover/SplitRequestCardIdentity.hpp"
#include "VazadarContracts/Pad/PadFocusRegion.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"
#include "VazadarRender/Tiles/SplitRequestContent.hpp"

class QLabel;
class QScrollArea;

namespace vazadar {

class PopoverPressRegistry;
class PopoverPressView;
class PopoverTileSlot;
class SplitRequestCardView;

class PopoverFocusRegionView : public QWidget {
public:
    struct Content {
        PadFocusRegion region;
        double scale = 2;           // pixels per point
        QImage tile;                // the model's detail tile of the region's key; null when none
        PopoverTileSlot* feed = nullptr;  // the feed's slot of the key, when the feed shows tiles
        std::optional<std::string> question;  // set: the region shows this text
        std::optional<SplitRequestContent> split;  // set: the region shows the split request card
        SplitRequestCardIdentity identity;
        std::string spokenLabel;
    };

    // `presses` outlives the view.
    explicit PopoverFocusRegionView(PopoverPressRegistry& presses, QWidget* parent = nullptr);
    ~PopoverFocusRegionView() override;

    void apply(const Content& content, const PopoverActions& actions);

    // The accessibility default action: taps the key unless the region takes no touch.
    void accessibilityPress();

    PopoverPressView* pressView() const { return press_; }
    SplitRequestCardView* splitCard() const { return card_; }
    QLabel* questionLabel() const { return questionLabel_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void watch(PopoverTileSlot* slot);
    QImage picture() const;

    Content content_;
    PopoverActions actions_;
    PopoverTileSlot* watched_ = nullptr;
    ObserverID watchID_ = 0;
    QScrollArea* questionScroll_ = nullptr;
    QLabel* questionLabel_ = nullptr;
    SplitRequestCardView* card_ = nullptr;
    PopoverPressView* press_;
};

}  // namespace vazadar
