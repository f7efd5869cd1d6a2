#pragma once
// The pager bar's height and the shape of its bottom corners; every size of the bar scales
// with the height (s = height / 48). Read from two settings in developer builds only.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

struct PagerBarMetrics {
    // frame: bottom corner radius 13 points; mockup: 24.
    enum class BottomCorners { frame, mockup };
    enum class StatusSegment { keypad, phone, checkSetup };

    static constexpr std::string_view heightKey = "vazadar.app.pagerBarHeight";
    static constexpr std::string_view bottomCornersKey = "vazadar.app.pagerBarBottomCorners";

    double height = 40;
    BottomCorners bottomCorners = BottomCorners::frame;

    // Height 40 and frame unless `developerBuild`; then the stored height clamped to 28...48
    // (40 when missing or not a number) and mockup exactly when the stored text is "mockup".
    static PagerBarMetrics load(const PreferencesStore& defaults, bool developerBuild);

    double scale() const { return height / 48; }
    double bottomCornerRadius() const { return bottomCorners == BottomCorners::mockup ? 24 : 13; }

    bool operator==(const PagerBarMetrics&) const = default;
};

template <>
struct RawValueNames<PagerBarMetrics::BottomCorners> {
    static constexpr std::string_view typeName = "PagerBarMetrics.BottomCorners";
    static constexpr RawValueTable<PagerBarMetrics::BottomCorners, 2> table{{
        {PagerBarMetrics::BottomCorners::frame, "frame"},
        {PagerBarMetrics::BottomCorners::mockup, "mockup"},
    }};
};

// Whether this is a developer build (the CMake option VAZADAR_DEVELOPER_BUILD).
bool isDeveloperBuild();

}  // namespace vazadar
