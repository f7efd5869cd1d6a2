#pragma once
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

// What the frame loop's tick does: nothing, drive the keypad, only plan, render previews
// without a keypad, or render for phones.
enum class FrameLoopMode { off, drive, planOnly, previewOnly, phoneOnly };

template <>
struct RawValueNames<FrameLoopMode> {
    static constexpr std::string_view typeName = "FrameLoop.Mode";
    static constexpr RawValueTable<FrameLoopMode, 5> table{{
        {FrameLoopMode::off, "off"},
        {FrameLoopMode::drive, "drive"},
        {FrameLoopMode::planOnly, "planOnly"},
        {FrameLoopMode::previewOnly, "previewOnly"},
        {FrameLoopMode::phoneOnly, "phoneOnly"},
    }};
};

}  // namespace vazadar
