#pragma once
// One clip of the keypad simulator: a stretch of frames of one simulator scene, showing the
// grid page, one key of it, or an actor's focus view.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarScenes/Model/Scene.hpp"
#include "VazadarScenes/Model/SiteMatte.hpp"

namespace vazadar {

struct KeypadSimStateRow;

struct KeypadSimClip {
    enum class Surface : uint8_t { grid, focus };

    std::string name;
    std::string sceneID;  // the variant of the scene the clip is cut from
    Surface surface = Surface::grid;
    int64_t sceneFrameStart = 0;
    int64_t frames = 0;
    bool loop = false;
    int64_t posterFrame = 0;  // scene frame of the still image
    std::optional<int64_t> key;  // 0...8; none for the whole surface

    bool operator==(const KeypadSimClip&) const = default;

    // The 15 grid clips, the 9 focus clips, and both in that order; built once, read as copies.
    static std::vector<KeypadSimClip> gridClips();
    static std::vector<KeypadSimClip> focusClips();
    static std::vector<KeypadSimClip> all();
    // The first clip of all() with exactly this name.
    static std::optional<KeypadSimClip> named(std::string_view name);

    // The simulator scene the clip is cut from, in the theme and matte.
    Scene scene(KeypadTheme theme, SiteMatte matte) const;
    // What every key shows in every frame of the clip: frame-major, keys in order.
    std::vector<KeypadSimStateRow> stateRows(KeypadTheme theme, SiteMatte matte) const;
};

template <>
struct RawValueNames<KeypadSimClip::Surface> {
    static constexpr std::string_view typeName = "Surface";
    static constexpr RawValueTable<KeypadSimClip::Surface, 2> table{{
        {KeypadSimClip::Surface::grid, "grid"},
        {KeypadSimClip::Surface::focus, "focus"},
    }};
};

// The fields in order; the surface by its raw value, the key as 0 or 1 and its value.
inline void hashInto(Hasher& h, const KeypadSimClip& c) {
    h.combineAll(c.name, c.sceneID, toString(c.surface), c.sceneFrameStart, c.frames, c.loop, c.posterFrame, c.key);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::KeypadSimClip);
