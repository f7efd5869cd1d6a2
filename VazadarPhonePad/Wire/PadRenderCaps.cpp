#include "VazadarPhonePad/Wire/PadRenderCaps.hpp"

#include <algorithm>

#include "VazadarPhonePad/Wire/PadJSON.hpp"

namespace vazadar {
namespace {

constexpr size_t maxStateVersions = 8;

template <size_t N>
bool contains(const std::array<std::string_view, N>& table, std::string_view name) {
    return std::find(table.begin(), table.end(), name) != table.end();
}

JSONValue::Array texts(const std::set<std::string>& names) { return JSONValue::Array(names.begin(), names.end()); }

}  // namespace

std::optional<PadRenderCaps> PadRenderCaps::fromJSON(const JSONValue& render) {
    PadRenderCaps caps;
    const JSONValue* mode = render.member("mode");
    const auto modeText = mode ? mode->stringValue() : std::nullopt;
    const auto parsedMode = modeText ? fromString<PadRenderMode>(*modeText) : std::nullopt;
    if (!parsedMode) return std::nullopt;
    caps.mode = *parsedMode;

    const JSONValue* versions = render.member("stateVersions");
    const JSONValue::Array* versionList = versions ? versions->arrayValue() : nullptr;
    if (!versionList || versionList->empty() || versionList->size() > maxStateVersions) return std::nullopt;
    for (const JSONValue& element : *versionList) {
        const auto version = PadJSON::unsignedInteger(&element);
        if (!version || *version == 0) return std::nullopt;
        caps.stateVersions.push_back(*version);
    }

    auto surfaces = PadJSON::stringSet("surfaces", render);
    auto themes = PadJSON::stringSet("themes", render);
    if (!surfaces || !themes) return std::nullopt;
    caps.surfaces = std::move(*surfaces);
    caps.themes = std::move(*themes);

    if (const JSONValue* maxBytes = render.member("maxStateBytes")) {
        const auto stated = PadJSON::unsignedInteger(maxBytes);
        if (!stated || *stated < static_cast<uint64_t>(PadStateLimits::minStateBytes)) return std::nullopt;
        caps.maxStateBytes = static_cast<int64_t>(std::min<uint64_t>(*stated, PadStateLimits::maxStateBytes));
    }
    return caps;
}

JSONValue PadRenderCaps::jsonObject() const {
    return JSONValue::Object{
        {"mode", toString(mode)},
        {"stateVersions", JSONValue::Array(stateVersions.begin(), stateVersions.end())},
        {"surfaces", texts(surfaces)},
        {"themes", texts(themes)},
        {"maxStateBytes", maxStateBytes},
    };
}

std::optional<uint64_t> PadRenderCaps::commonStateVersion() const {
    std::optional<uint64_t> best;
    for (uint64_t version : stateVersions) {
        const bool supported =
            std::find(supportedStateVersions.begin(), supportedStateVersions.end(), version) != supportedStateVersions.end();
        if (supported && (!best || version > *best)) best = version;
    }
    return best;
}

std::set<std::string> PadRenderCaps::supportedSurfaces() const {
    std::set<std::string> out;
    for (const auto& surface : surfaces)
        if (contains(knownSurfaces, surface)) out.insert(surface);
    return out;
}

std::array<bool, 9> PadRenderCaps::nativeTiles(std::span<const std::optional<std::string>> kinds,
                                               std::string_view theme) const {
    std::array<bool, 9> native{};
    if (mode == PadRenderMode::mac || !commonStateVersion() || kinds.size() != native.size()) return native;
    const bool themedDrawable = themes.contains(std::string(theme)) && contains(nativeThemes, theme);
    for (size_t i = 0; i < native.size(); ++i) {
        const auto& kind = kinds[i];
        if (!kind) continue;
        const bool supported = contains(knownSurfaces, *kind) && surfaces.contains(*kind);
        native[i] = supported && (!contains(themedSurfaces, *kind) || themedDrawable);
    }
    // Fillers follow the real tiles: native only when every real tile is.
    bool anyReal = false, allRealNative = true;
    for (size_t i = 0; i < native.size(); ++i) {
        if (!kinds[i] || *kinds[i] == placeholderSurface) continue;
        anyReal = true;
        allRealNative = allRealNative && native[i];
    }
    for (size_t i = 0; i < native.size(); ++i)
        if (kinds[i] && *kinds[i] == placeholderSurface) native[i] = anyReal && allRealNative;
    return native;
}

}  // namespace vazadar
