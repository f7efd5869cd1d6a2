#pragma once
// What one key of the keypad shows in one frame of a simulator clip, as one tab-separated line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Pad/KeyContent.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarScenes/Model/Scene.hpp"

namespace vazadar {

struct KeypadSimStateRow {
    int64_t frame = 0;      // within the clip, from 0
    int64_t slot = 0;       // key on the planned page, 0...8
    std::string session;    // uid, "hub", or "-"
    std::string state;      // activity, focus part token, hub count, "topic", "notice" or "empty"
    double since = 0;       // seconds from the scene epoch to a session's activity start; else 0
    std::string text;       // first line of the key's text, tabs as spaces

    bool operator==(const KeypadSimStateRow&) const = default;

    // The six fields joined by tabs; since as "%.2f" in the C locale, whatever the process's.
    std::string description() const;

    // The row of one planned key.
    static KeypadSimStateRow of(const KeyContent& key, int64_t frame, int64_t slot);
    // Page 0 of the scene planned at each scene frame start...start+frames-1, nine rows a frame.
    static std::vector<KeypadSimStateRow> rows(const Scene& scene, int64_t sceneFrameStart, int64_t frames);
};

// Up to the first line break (LF, VT, FF, CR, NEL, LS, PS), empty lines skipped; tabs become
// spaces. Never splits a UTF-8 character.
std::string stateRowFirstLine(std::string_view text);

inline void hashInto(Hasher& h, const KeypadSimStateRow& r) {
    h.combineAll(r.frame, r.slot, r.session, r.state, r.since, r.text);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::KeypadSimStateRow);
