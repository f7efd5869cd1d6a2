#pragma once
// How far a mini map slot has grown while it enters or shrunk while it leaves: its width
// follows `progress`, its opacity fades within the first 0.3 s of the 0.42 s width change.
namespace vazadar {

struct PagerThumbnailGrowth {
    double progress = 1;    // 0 ... 1
    bool inserting = true;  // false while the slot leaves
    double slot = 0;        // full width of a slot

    static constexpr double duration = 0.42;  // seconds of the width change
    static constexpr double fadeDuration = 0.3;

    double width() const;
    double opacity() const;

    bool operator==(const PagerThumbnailGrowth&) const = default;
};

}  // namespace vazadar
