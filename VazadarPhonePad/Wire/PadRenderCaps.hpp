#pragma once
// What a phone can draw itself, from the "render" object of its hello, and which of the nine
// tile positions it draws natively.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Services/PadRenderMode.hpp"
#include "VazadarPhonePad/Wire/PadStateLimits.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct PadRenderCaps {
    // State record versions this computer writes.
    static constexpr std::array<uint64_t, 1> supportedStateVersions{1};
    // The surface kinds a tile can be drawn as natively.
    static constexpr std::array<std::string_view, 10> knownSurfaces{
        "tile", "hub", "focusHeader", "focusText", "approval", "question", "exit", "topic", "topicHub", "notice"};
    // The kinds whose look follows the keypad theme.
    static constexpr std::array<std::string_view, 6> themedSurfaces{"tile", "hub", "focusHeader", "exit", "topic", "topicHub"};
    // The themes whose themed kinds a phone may draw.
    static constexpr std::array<std::string_view, 1> nativeThemes{"frosted"};
    // An empty filler tile; native only when every real tile of the page is.
    static constexpr std::string_view placeholderSurface = "placeholder";

    PadRenderMode mode = PadRenderMode::mac;
    // The versions the phone reads, in its order.
    std::vector<uint64_t> stateVersions;
    std::set<std::string> surfaces;
    std::set<std::string> themes;
    // The largest state payload the phone accepts, 16,384…262,144.
    int64_t maxStateBytes = PadStateLimits::minStateBytes;

    // Nothing when any rule is broken: the whole object is refused.
    static std::optional<PadRenderCaps> fromJSON(const JSONValue& render);
    // The same five keys; surfaces and themes in ascending order.
    JSONValue jsonObject() const;

    // The highest version both sides speak.
    std::optional<uint64_t> commonStateVersion() const;
    // The phone's surfaces this computer knows.
    std::set<std::string> supportedSurfaces() const;
    // Per position, whether the phone draws it, given each position's surface kind and the
    // keypad theme. Nine false for mode mac, no common version or not nine kinds.
    std::array<bool, 9> nativeTiles(std::span<const std::optional<std::string>> kinds, std::string_view theme) const;

    bool operator==(const PadRenderCaps&) const = default;
};

inline void hashInto(Hasher& h, const PadRenderCaps& caps) {
    h.combineAll(caps.mode, caps.stateVersions, caps.maxStateBytes);
    for (const auto* set : {&caps.surfaces, &caps.themes}) {
        h.combineWord(set->size());
        for (const auto& name : *set) h.combine(name);
    }
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::PadRenderCaps);
