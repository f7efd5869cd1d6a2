#include "VazadarContracts/Palette/Appearance.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

const Appearance& Appearance::standard() {
    static const Appearance appearance{};
    return appearance;
}

Appearance Appearance::fromSettings(Palette palette, double textSpeed, double brightness,
                                    std::unordered_map<AgentKind, AdapterPaletteSpec> agentPalettes, bool textHidden,
                                    bool keyGlyphs, bool providerAppIcons, KeypadTheme keypadTheme,
                                    std::unordered_map<AgentKind, KeypadTheme> agentKeypadThemes) {
    Appearance a;
    a.palette = palette;
    a.textSpeed = textSpeed;
    a.brightness = brightness;
    a.agentPalettes = std::move(agentPalettes);
    a.textHidden = textHidden;
    a.keyGlyphs = keyGlyphs;
    a.providerAppIcons = providerAppIcons;
    a.keypadTheme = keypadTheme;
    a.agentKeypadThemes = std::move(agentKeypadThemes);
    return a;
}

AdapterPaletteSpec Appearance::paletteSpec(const AgentKind& kind) const {
    if (auto it = agentPalettes.find(kind); it != agentPalettes.end()) return it->second;
    return AdapterPaletteSpec::defaults(kind);
}

KeypadTheme Appearance::keypadThemeFor(const std::optional<AgentKind>& kind) const {
    if (!kind) return keypadTheme;
    if (auto it = agentKeypadThemes.find(*kind); it != agentKeypadThemes.end()) return it->second;
    return keypadTheme;
}

namespace {

// Order-independent combination of a map's entries; `feed` feeds one entry.
template <class Map, class Feed>
void combineEntries(Hasher& h, const Map& map, Feed feed) {
    uint64_t sum = 0;
    for (const auto& [key, value] : map) {
        Hasher entry(h.seed());
        entry.combine(key);
        feed(entry, value);
        sum += entry.finalize();
    }
    h.combineWord(map.size());
    h.combineWord(sum);
}

}  // namespace

void hashInto(Hasher& h, const Appearance& a) {
    uint64_t agents = 0;
    for (const AgentKind& kind : a.keypadAnswerAgents) {
        Hasher entry(h.seed());
        entry.combine(kind);
        agents += entry.finalize();
    }
    h.combineWord(a.keypadAnswerAgents.size());
    h.combineWord(agents);
    h.combineAll(a.palette, a.textSpeed, a.brightness);
    combineEntries(h, a.agentPalettes, [](Hasher& e, const AdapterPaletteSpec& spec) { e.combine(spec); });
    h.combineAll(a.textHidden, a.keyGlyphs, a.providerAppIcons);
    combineEntries(h, a.providerIconPNGs, [](Hasher& e, const std::vector<uint8_t>& png) {
        e.combineWord(png.size());
        e.combineBytes(png.data(), png.size());
    });
    h.combine(toString(a.keypadTheme));
    combineEntries(h, a.agentKeypadThemes, [](Hasher& e, KeypadTheme theme) { e.combine(toString(theme)); });
}

JSON toJSON(const Appearance& a) {
    JSON palettes = JSON::object();
    for (const auto& [kind, spec] : a.agentPalettes) palettes[kind.rawValue] = toJSON(spec);
    JSON themes = JSON::object();
    for (const auto& [kind, theme] : a.agentKeypadThemes) themes[kind.rawValue] = std::string(toString(theme));
    return JSONObjectOut()
        .put("palette", a.palette)
        .put("textSpeed", a.textSpeed)
        .put("brightness", a.brightness)
        .put("agentPalettes", palettes)
        .put("textHidden", a.textHidden)
        .put("keyGlyphs", a.keyGlyphs)
        .put("providerAppIcons", a.providerAppIcons)
        .put("keypadTheme", std::string(toString(a.keypadTheme)))
        .put("agentKeypadThemes", themes)
        .take();
}

namespace {

template <class T>
DecodeResult<T> optionalOr(const JSONIn& in, std::string_view key, T fallback) {
    auto value = in.decodeIfPresent<T>(key);
    if (!value) return std::unexpected(value.error());
    return value->value_or(fallback);
}

}  // namespace

DecodeResult<Appearance> fromJSON(const JSONIn& in, JSONTag<Appearance>) {
    if (!in.isObject()) return std::unexpected(in.typeMismatch("Dictionary"));
    Appearance a;
    auto palette = in.decode<Palette>("palette");
    if (!palette) return std::unexpected(palette.error());
    a.palette = *palette;
    auto textSpeed = in.decode<double>("textSpeed");
    if (!textSpeed) return std::unexpected(textSpeed.error());
    a.textSpeed = *textSpeed;
    auto brightness = in.decode<double>("brightness");
    if (!brightness) return std::unexpected(brightness.error());
    a.brightness = *brightness;

    auto palettes = in.member("agentPalettes");
    if (!palettes) return std::unexpected(palettes.error());
    if (palettes->isNull()) return std::unexpected(palettes->nullError("Dictionary"));
    auto paletteMembers = palettes->members();
    if (!paletteMembers) return std::unexpected(paletteMembers.error());
    for (const auto& [name, value] : *paletteMembers) {
        if (value.isNull()) return std::unexpected(value.nullError("AdapterPaletteSpec"));
        auto spec = fromJSON(value, JSONTag<AdapterPaletteSpec>{});
        if (!spec) return std::unexpected(spec.error());
        a.agentPalettes.emplace(AgentKind(name), std::move(*spec));
    }

    auto textHidden = optionalOr(in, "textHidden", false);
    if (!textHidden) return std::unexpected(textHidden.error());
    a.textHidden = *textHidden;
    auto keyGlyphs = optionalOr(in, "keyGlyphs", true);
    if (!keyGlyphs) return std::unexpected(keyGlyphs.error());
    a.keyGlyphs = *keyGlyphs;
    auto providerAppIcons = optionalOr(in, "providerAppIcons", true);
    if (!providerAppIcons) return std::unexpected(providerAppIcons.error());
    a.providerAppIcons = *providerAppIcons;

    // The retired name "mochi" reads as neko; any other unknown name as frosted.
    auto theme = in.decodeIfPresent<std::string>("keypadTheme");
    if (!theme) return std::unexpected(theme.error());
    a.keypadTheme = *theme ? keypadThemeFromStoredValue(**theme).value_or(KeypadTheme::frosted) : KeypadTheme::frosted;

    // Entries naming no theme are dropped one by one; a non-string value fails the whole.
    auto themes = in.decodeIfPresent<std::map<std::string, std::string>>("agentKeypadThemes");
    if (!themes) return std::unexpected(themes.error());
    if (*themes) {
        for (const auto& [kind, name] : **themes) {
            if (auto agentTheme = keypadThemeFromStoredValue(name)) a.agentKeypadThemes.emplace(AgentKind(kind), *agentTheme);
        }
    }
    return a;
}

}  // namespace vazadar
