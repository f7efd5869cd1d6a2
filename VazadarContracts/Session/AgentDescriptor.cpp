#include "VazadarContracts/Session/AgentDescriptor.hpp"

#include "VazadarPlatform/Base/ProductVersion.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

AgentCapabilities AgentCapabilities::forExternalAdapter(bool declaresURLSchemes, std::span<const std::string> names,
                                                        bool tapEventOnly) {
    AgentCapabilities c{bit0, bit1, bit3, bit4};
    if (declaresURLSchemes) c.insert(AgentCapabilities::declaresURLSchemes);
    for (const auto& name : names) {
        if (name == "tap") c.insert(tap);
        else if (name == "approvals") c.insert(approvals);
        else if (name == "questions") c.insert(questions);
    }
    if (tapEventOnly) c.insert(AgentCapabilities::tapEventOnly);
    return c;
}

const std::string& AgentDescriptor::applicationVersion() {
    static const std::string version(kProductVersion);
    return version;
}

namespace {

AgentDescriptor builtIn(AgentKind id, std::string displayName, std::string shortName, const AdapterPaletteSpec& palette,
                        std::optional<std::string> symbol, std::string monogram, uint32_t capabilities,
                        std::optional<URL> homepage) {
    return AgentDescriptor{
        .id = std::move(id),
        .displayName = std::move(displayName),
        .shortName = std::move(shortName),
        .palette = palette,
        .glyph = AgentGlyph{std::move(symbol), std::move(monogram)},
        .version = AgentDescriptor::applicationVersion(),
        .origin = AgentOrigin::builtIn,
        .capabilities = AgentCapabilities(capabilities),
        .homepage = std::move(homepage),
    };
}

}  // namespace

const AgentDescriptor& AgentDescriptor::claudeCode() {
    static const AgentDescriptor d = builtIn(AgentKind::claudeCode, "Claude Code", "Claude", AdapterPaletteSpec::claudeCode,
                                             "terminal", "Cc", 0x7F, std::nullopt);
    return d;
}

const AgentDescriptor& AgentDescriptor::codex() {
    static const AgentDescriptor d = builtIn(AgentKind::codex, "Codex", "Codex", AdapterPaletteSpec::codex,
                                             "chevron.left.forwardslash.chevron.right", "Cx", 0x6F, std::nullopt);
    return d;
}

const AgentDescriptor& AgentDescriptor::zcode() {
    static const AgentDescriptor d = builtIn(AgentKind::zcode, "ZCode", "ZCode", AdapterPaletteSpec::zcode, "z.square",
                                             "Zc", 0x4B, URL::literal("https://zcode.z.ai"));
    return d;
}

const AgentDescriptor& AgentDescriptor::antigravity() {
    static const AgentDescriptor d = builtIn(AgentKind::antigravity, "Antigravity", "Antigravity",
                                             AdapterPaletteSpec::antigravity, "sparkles", "Ag", 0x26B,
                                             URL::literal("https://antigravity.google"));
    return d;
}

const AgentDescriptor& AgentDescriptor::kimiCode() {
    static const AgentDescriptor d = builtIn(AgentKind::kimiCode, "Kimi Code", "Kimi", AdapterPaletteSpec::kimiCode,
                                             std::nullopt, "Km", 0x36B, std::nullopt);
    return d;
}

const std::vector<AgentDescriptor>& AgentDescriptor::builtIns() {
    static const std::vector<AgentDescriptor> all{claudeCode(), codex(), zcode(), antigravity(), kimiCode()};
    return all;
}

AgentDescriptor AgentDescriptor::lookup(const AgentKind& id) {
    for (const auto& d : builtIns())
        if (d.id == id) return d;
    const bool external = id.isExternal();
    std::string name = external ? id.rawValue : id.displayName();
    std::string monogram(unicode::prefixGraphemes(name, 2));
    return AgentDescriptor{
        .id = id,
        .displayName = name,
        .shortName = name,
        .palette = AdapterPaletteSpec::defaults(id),
        .glyph = AgentGlyph{std::nullopt, std::move(monogram)},
        .version = "",
        .origin = external ? AgentOrigin::external : AgentOrigin::builtIn,
        .capabilities = AgentCapabilities(),
        .homepage = std::nullopt,
    };
}

AdapterPaletteSpec AgentDescriptor::paletteWith(std::optional<double> hueOverride) const {
    if (!hueOverride) return palette;
    return AdapterPaletteSpec{
        .baseHue = *hueOverride,
        .chroma = palette.chroma,
        .lightness = palette.lightness,
        .anchorAttention = palette.anchorAttention,
        .attentionHue = palette.attentionHue,
        .states = std::nullopt,
    };
}

void hashInto(Hasher& h, const AgentGlyph& g) { h.combineAll(g.symbol, g.monogram); }

void hashInto(Hasher& h, const AgentDescriptor& d) {
    h.combineAll(d.id, d.displayName, d.shortName, d.palette, d.glyph, d.version, toString(d.origin), d.capabilities,
                 d.homepage);
}

JSON toJSON(const AgentGlyph& g) {
    return JSONObjectOut().putIfPresent("symbol", g.symbol).put("monogram", g.monogram).take();
}

JSON toJSON(const AgentCapabilities& c) { return JSON(c.rawValue); }

JSON toJSON(const AgentDescriptor& d) {
    return JSONObjectOut()
        .put("id", d.id)
        .put("displayName", d.displayName)
        .put("shortName", d.shortName)
        .put("palette", d.palette)
        .put("glyph", d.glyph)
        .put("version", d.version)
        .put("origin", d.origin)
        .put("capabilities", d.capabilities)
        .putIfPresent("homepage", d.homepage)
        .take();
}

DecodeResult<AgentGlyph> fromJSON(const JSONIn& in, JSONTag<AgentGlyph>) {
    AgentGlyph out;
    VAZADAR_TRY_DECODE(out.symbol, in.decodeIfPresent<std::string>("symbol"));
    VAZADAR_TRY_DECODE(out.monogram, in.decode<std::string>("monogram"));
    return out;
}

DecodeResult<AgentCapabilities> fromJSON(const JSONIn& in, JSONTag<AgentCapabilities>) {
    auto raw = in.integer<uint32_t>();
    if (!raw) return std::unexpected(raw.error());
    return AgentCapabilities(*raw);
}

DecodeResult<AgentDescriptor> fromJSON(const JSONIn& in, JSONTag<AgentDescriptor>) {
    AgentDescriptor out;
    VAZADAR_TRY_DECODE(out.id, in.decode<AgentKind>("id"));
    VAZADAR_TRY_DECODE(out.displayName, in.decode<std::string>("displayName"));
    VAZADAR_TRY_DECODE(out.shortName, in.decode<std::string>("shortName"));
    VAZADAR_TRY_DECODE(out.palette, in.decode<AdapterPaletteSpec>("palette"));
    VAZADAR_TRY_DECODE(out.glyph, in.decode<AgentGlyph>("glyph"));
    VAZADAR_TRY_DECODE(out.version, in.decode<std::string>("version"));
    VAZADAR_TRY_DECODE(out.origin, in.decode<AgentOrigin>("origin"));
    VAZADAR_TRY_DECODE(out.capabilities, in.decode<AgentCapabilities>("capabilities"));
    VAZADAR_TRY_DECODE(out.homepage, in.decodeIfPresent<URL>("homepage"));
    return out;
}

}  // namespace vazadar
