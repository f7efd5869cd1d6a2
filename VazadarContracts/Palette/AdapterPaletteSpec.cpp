#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"

#include <cmath>

#include "VazadarContracts/Palette/OKLab.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

const AdapterPaletteSpec AdapterPaletteSpec::claudeCode{79.85, 1.0, 0, false, std::nullopt, std::nullopt};
const AdapterPaletteSpec AdapterPaletteSpec::codex{270, 1.0, 0, false, std::nullopt, std::nullopt};
const AdapterPaletteSpec AdapterPaletteSpec::zcode{165, 1.0, 0, false, 355.0, std::nullopt};
const AdapterPaletteSpec AdapterPaletteSpec::antigravity{225, 1.0, 0, true, std::nullopt, std::nullopt};
const AdapterPaletteSpec AdapterPaletteSpec::kimiCode{324, 1.0, 0, true, std::nullopt, std::nullopt};

const std::set<SessionActivity>& AdapterPaletteSpec::overridableStates() {
    static const std::set<SessionActivity> states{
        SessionActivity::idle,      SessionActivity::starting,   SessionActivity::thinking,
        SessionActivity::tool,      SessionActivity::streaming,  SessionActivity::done,
        SessionActivity::compacting, SessionActivity::offline,   SessionActivity::waitingPermission,
        SessionActivity::waitingQuestion};
    return states;
}

AdapterPaletteSpec AdapterPaletteSpec::defaults(const AgentKind& kind) {
    const std::string& raw = kind.rawValue;
    if (raw == "codex") return codex;
    if (raw == "zcode") return zcode;
    if (raw == "antigravity") return antigravity;
    if (raw == "kimi-code") return kimiCode;
    return claudeCode;
}

AdapterPaletteSpec AdapterPaletteSpec::fromStateColours(const StateColours& colours) {
    AdapterPaletteSpec spec = claudeCode;
    spec.states = std::map<SessionActivity, uint32_t>{
        {SessionActivity::thinking, colours.working},
        {SessionActivity::starting, colours.working},
        {SessionActivity::compacting, colours.working},
        {SessionActivity::waitingPermission, colours.waiting},
        {SessionActivity::done, colours.done},
        {SessionActivity::idle, colours.idle},
        {SessionActivity::offline, colours.idle},
    };
    return spec;
}

double AdapterPaletteSpec::resolvedBaseHue() const {
    double h = std::fmod(baseHue, 360.0);
    if (h < 0) h += 360;
    double d = std::fmod(errorHue - h + 180, 360.0);
    if (d < 0) d += 360;
    d -= 180;
    if (std::fabs(d) < errorBand) return d > 0 ? errorHue - errorBand + 360 : errorHue + errorBand;
    return h;
}

std::optional<uint32_t> AdapterPaletteSpec::stateColour(SessionActivity activity) const {
    if (!overridableStates().contains(activity)) return std::nullopt;
    if (anchorAttention && isWaiting(activity)) return std::nullopt;
    if (!states) return std::nullopt;
    if (auto it = states->find(activity); it != states->end()) return it->second;
    std::optional<SessionActivity> fallback;
    if (activity == SessionActivity::tool || activity == SessionActivity::streaming) fallback = SessionActivity::thinking;
    if (activity == SessionActivity::waitingQuestion) fallback = SessionActivity::waitingPermission;
    if (fallback) {
        if (auto it = states->find(*fallback); it != states->end()) return it->second;
    }
    return std::nullopt;
}

std::optional<double> AdapterPaletteSpec::hueNearErrorHue(uint32_t colour) {
    const double hue = OKLab::hue(OKLab::oklab(colour));
    if (std::fabs(OKLab::signedHueDistance(hue, errorHue)) < 15) return hue;
    return std::nullopt;
}

void hashInto(Hasher& h, const AdapterPaletteSpec& spec) {
    h.combineAll(spec.baseHue, spec.chroma, spec.lightness, spec.anchorAttention, spec.attentionHue);
    if (spec.states) {
        h.combineWord(1);
        uint64_t sum = 0;
        for (const auto& [activity, colour] : *spec.states) {
            Hasher entry(h.seed());
            entry.combine(toString(activity));
            entry.combine(colour);
            sum += entry.finalize();
        }
        h.combineWord(spec.states->size());
        h.combineWord(sum);
    } else {
        h.combineWord(0);
    }
}

JSON toJSON(const AdapterPaletteSpec& spec) {
    JSONObjectOut out;
    out.put("baseHue", spec.baseHue)
        .put("chroma", spec.chroma)
        .put("lightness", spec.lightness)
        .put("anchorAttention", spec.anchorAttention)
        .putIfPresent("attentionHue", spec.attentionHue);
    if (spec.states) {
        JSON pairs = JSON::array();
        for (const auto& [activity, colour] : *spec.states) {
            pairs.push_back(toJSON(activity));
            pairs.push_back(colour);
        }
        out.put("states", pairs);
    }
    return out.take();
}

namespace {

DecodeResult<std::optional<std::map<SessionActivity, uint32_t>>> decodeStates(const JSONIn& in) {
    auto member = in.memberIfPresent("states");
    if (!member) return std::unexpected(member.error());
    if (!*member) return std::optional<std::map<SessionActivity, uint32_t>>{};
    auto elements = (*member)->elements();
    if (!elements) return std::unexpected(elements.error());
    if (elements->size() % 2 != 0) {
        return std::unexpected((*member)->corrupted("Expected an even number of elements: alternating keys and values."));
    }
    std::map<SessionActivity, uint32_t> states;
    for (size_t i = 0; i < elements->size(); i += 2) {
        const JSONIn& keyIn = (*elements)[i];
        auto key = fromJSON(keyIn, JSONTag<SessionActivity>{});
        if (!key) return std::unexpected(key.error());
        const JSONIn& valueIn = (*elements)[i + 1];
        if (valueIn.isNull()) return std::unexpected(valueIn.nullError("UInt32"));
        auto value = valueIn.integer<uint32_t>();
        if (!value) return std::unexpected(value.error());
        states[*key] = *value;  // a repeated activity keeps its last value
    }
    return std::optional<std::map<SessionActivity, uint32_t>>(std::move(states));
}

}  // namespace

DecodeResult<AdapterPaletteSpec> fromJSON(const JSONIn& in, JSONTag<AdapterPaletteSpec>) {
    if (!in.isObject()) return std::unexpected(in.typeMismatch("Dictionary"));
    AdapterPaletteSpec spec;
    auto baseHue = in.decode<double>("baseHue");
    if (!baseHue) return std::unexpected(baseHue.error());
    auto chroma = in.decode<double>("chroma");
    if (!chroma) return std::unexpected(chroma.error());
    auto lightness = in.decode<double>("lightness");
    if (!lightness) return std::unexpected(lightness.error());
    auto anchor = in.decode<bool>("anchorAttention");
    if (!anchor) return std::unexpected(anchor.error());
    auto attentionHue = in.decodeIfPresent<double>("attentionHue");
    if (!attentionHue) return std::unexpected(attentionHue.error());
    auto states = decodeStates(in);
    if (!states) return std::unexpected(states.error());
    spec.baseHue = *baseHue;
    spec.chroma = *chroma;
    spec.lightness = *lightness;
    spec.anchorAttention = *anchor;
    spec.attentionHue = *attentionHue;
    spec.states = std::move(*states);
    return spec;
}

}  // namespace vazadar
