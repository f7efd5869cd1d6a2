#pragma once
// The popover's main column: the permission row, then the open request, the focus view or the
// key squares (with the topic header), then the pager bar (detail tiles) or the page row
// (keypad mirror), then the pad offload card. Holds no state but the request open in full.
// Main thread only.
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "Vazadar/VazadarApp/DetailTiles/ReduceMotionReading.hpp"
#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverModel.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverUpdate.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace vazadar {

class PadOffloadFooter;
class PagerBar;
class PagerOpticalCenter;
class PopoverFocusView;
class PopoverInputMonitor;
class PopoverPermissionRow;
class PopoverPressRegistry;
class PopoverSquare;
class RequestDetailPanel;
class PopoverTileFeed;

class PopoverGrid : public QWidget {
public:
    struct Inputs {
        PopoverModel model;
        PopoverActions actions;
        bool still = false;
        std::optional<PopoverUpdate> update;
        PagerBarMetrics metrics;
        // Hides the orb images and closes the popover and the overlay.
        std::function<void()> closePopover;
    };

    // `feed` may be null (a still picture); it and `presses` outlive the grid.
    PopoverGrid(PopoverTileFeed* feed, PopoverPressRegistry& presses, QWidget* parent = nullptr);
    ~PopoverGrid() override;

    void apply(Inputs inputs);
    // Keys, wheel and swipes of this window reach the grid first.
    void monitor(QWidget* window);

    // The grid's width W in points: 330.6 mirroring the keypad, else the canvas width.
    static double columnWidth(const PopoverModel& model);
    // How tall the key area may be for a screen of `screenHeight` points (none: no screen).
    static double keysHeight(const PopoverModel& model, std::optional<double> screenHeight, double pagerBarHeight);

    // Closes an open request, else taps the focus view's exit key, else closes the popover.
    void escape();
    // Pages unless a key is held.
    void pageUnlessHeld(int64_t steps);
    void review(const SessionSnapshot& session);

    const std::optional<SessionSnapshot>& displayedRequest() const { return displayedRequest_; }
    PopoverSquare* square(int64_t key) const;
    PopoverFocusView* focusView() const { return focus_; }
    // Present while a request is open in full.
    RequestDetailPanel* requestPanel() const { return panel_; }
    QScrollArea* keysArea() const { return keysScroll_; }
    QPushButton* topicHeader() const { return topicHeader_; }
    PagerBar* pagerBar() const { return pager_; }
    QWidget* pageRow() const { return pageRow_; }
    QLabel* pageNumber() const { return pageNumber_; }
    QPushButton* previousArrow() const { return previous_; }
    QPushButton* nextArrow() const { return next_; }
    PadOffloadFooter* offloadCard() const { return offload_; }
    PopoverPermissionRow* permissionRow() const { return permission_; }

private:
    void rebuild();
    void layoutSquares(const PadPlan& plan);
    void applyPager(const PadPlan& plan);
    void applyPageRow(const PadPlan& plan);
    void applyPanel();
    OrbPalette palette(const AgentKind& agent);
    void watchClock(bool watch);

    PopoverTileFeed* feed_;
    PopoverPressRegistry& presses_;
    std::shared_ptr<PagerOpticalCenter> centres_;
    Inputs inputs_;
    // The desktop's reduce-motion wish for the pager, read at most every two seconds.
    ReduceMotionReading reduceMotion_;
    std::optional<SessionSnapshot> displayedRequest_;
    std::optional<uint64_t> generation_;
    std::unordered_map<AdapterPaletteSpec, OrbPalette> palettes_;
    ObserverID clockID_ = 0;
    bool watchingClock_ = false;

    PopoverInputMonitor* inputMonitor_;
    PopoverPermissionRow* permission_;
    PopoverFocusView* focus_;
    RequestDetailPanel* panel_ = nullptr;
    QWidget* keys_;
    QPushButton* topicHeader_;
    QScrollArea* keysScroll_;
    QWidget* canvas_;
    std::array<PopoverSquare*, 9> squares_{};
    PopoverSquare* hub_ = nullptr;
    PagerBar* pager_;
    QWidget* pageRow_;
    QPushButton* previous_;
    QLabel* pageNumber_;
    QPushButton* next_;
    QToolButton* menuButton_;
    PadOffloadFooter* offload_ = nullptr;
};

}  // namespace vazadar
