#include "VazadarContracts/Palette/OrbPalette.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

#include <fmt/format.h>

#include "VazadarContracts/Palette/OKLab.hpp"

namespace vazadar {

using A = SessionActivity;

namespace {

constexpr uint32_t kBackground = 0x0B0908;
constexpr uint32_t kDarkSurface = 0x17130F;
constexpr uint32_t kLightSurface = 0xFFFDF9;
constexpr double kLightSurfaceLuminance = 0.9835011255503824;
constexpr double kMinimumContrast = 4.5;
constexpr double kReferenceBaseHue = 79.85;

// One row of a chip table: the slot's activity, the activity whose hue family and treatment
// it takes, and the target lightness and chroma.
struct ChipRow {
    A slot;
    A source;
    double L;
    double C;
};

ChipShapeTable chipTable(std::initializer_list<ChipRow> rows) {
    ChipShapeTable table;
    for (const ChipRow& row : rows) table.emplace(row.slot, ChipShape{row.source, PaletteShape{row.L, row.C, std::nullopt}});
    return table;
}

double clampTo(double v, double lo, double hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

bool isAttention(A a) { return isWaiting(a); }

const PaletteShape& hiShape(A a) { return OrbPalette::rampShapes().at(a)[2]; }

struct OverrideContext {
    uint32_t colour = 0;
    double L0 = 0;
    double C0 = 0;
    double hue = 0;
    double ratio = 0;
    double dL = 0;
    double Lhi = 0;
    double slope = 8;
    double direction = 1;

    double hueAt(double L) const { return OKLab::normalizedHue(hue - direction * slope * (L - Lhi)); }
};

class Derivation {
public:
    explicit Derivation(const AdapterPaletteSpec& spec) : spec_(spec) {}

    OrbPalette run();

private:
    double rotation(A a, double L, const std::optional<double>& r) const {
        if (r) return *r;
        const double k = isAttention(a) ? -32 : -8;
        auto it = OrbPalette::hueOffsets().find(a);
        const double offset = it == OrbPalette::hueOffsets().end() ? 0 : it->second;
        return offset + (L - 0.75) * k;
    }

    double slotHue(A a, double L, const std::optional<double>& r) const {
        if (a == A::error) return AdapterPaletteSpec::errorHue;
        if (isAttention(a)) return OKLab::normalizedHue(aBase_ + aDirection_ * rotation(a, L, r));
        return OKLab::normalizedHue(base_ + direction_ * rotation(a, L, r));
    }

    std::optional<OverrideContext> overrideContext(A b) const {
        auto colour = spec_.stateColour(b);
        if (!colour || !OrbPalette::rampShapes().contains(b)) return std::nullopt;
        const LabColour lab = OKLab::oklab(*colour);
        const PaletteShape& hi = hiShape(b);
        OverrideContext ctx;
        ctx.colour = *colour;
        ctx.L0 = lab.L;
        ctx.C0 = OKLab::chroma(lab);
        if (ctx.C0 >= 0.002) {
            ctx.ratio = clampTo(ctx.C0 / hi.C, 0, 2.5);
            ctx.hue = OKLab::hue(lab);
        }
        ctx.dL = clampTo(lab.L - hi.L, -0.08, 0.08);
        ctx.Lhi = hi.L;
        ctx.slope = isAttention(b) ? 32 : 8;
        ctx.direction = isAttention(b) ? aDirection_ : direction_;
        return ctx;
    }

    uint32_t fitted(const std::string& name, double lightness, double chroma, double hue) {
        const double fit = OKLab::maxInGamutChroma(lightness, chroma, hue);
        if (chroma - fit > 0.004) {
            notes_.push_back(fmt::format("gamut: {} chroma {:.3f} -> {:.3f} at L {:.3f} H {:.1f}", name, chroma, fit,
                                         lightness, hue));
        }
        return OKLab::oklchToColour(lightness, fit, hue);
    }

    uint32_t slotColour(const std::string& name, A a, A b, const PaletteShape& shape) {
        double lightness = shape.L;
        double chroma = shape.C;
        double hue = 0;
        if (auto ctx = overrideContext(b)) {
            chroma = shape.C * ctx->ratio;
            hue = ctx->hueAt(shape.L);
        } else {
            if (a == A::error) {
                // unscaled chroma, no offset
            } else if (isAttention(a)) {
                chroma = shape.C * intensity_;
            } else {
                lightness = clampTo(shape.L + lightnessOffset_, 0.02, 0.99);
                chroma = shape.C * familyChroma_;
            }
            hue = slotHue(a, shape.L, shape.r);
        }
        return fitted(name, lightness, chroma, hue);
    }

    uint32_t rampStepColour(A a, size_t k, const PaletteShape& shape) {
        const std::string name = fmt::format("ramp.{}.{}", toString(a), k);
        double lightness = shape.L;
        double chroma = shape.C;
        double hue = 0;
        if (auto ctx = overrideContext(a)) {
            const bool neutral = a == A::idle || a == A::offline;
            if (neutral && shape.L == ctx->Lhi) return ctx->colour;
            if (k > 0) lightness = clampTo(shape.L + ctx->dL, 0.02, 0.985);
            chroma = shape.C * ctx->ratio;
            if (neutral) chroma = std::min(chroma, ctx->C0);
            hue = ctx->hueAt(shape.L);
        } else {
            if (a == A::error) {
            } else if (isAttention(a)) {
                chroma = shape.C * intensity_;
            } else {
                if (k > 0) lightness = clampTo(shape.L + lightnessOffset_, 0.02, 0.99);
                chroma = shape.C * familyChroma_;
            }
            hue = slotHue(a, shape.L, shape.r);
        }
        return fitted(name, lightness, chroma, hue);
    }

    uint32_t contrastFitted(const std::string& name, A a, A b, const PaletteShape& shape,
                            std::initializer_list<uint32_t> backgrounds, double step) {
        PaletteShape current = shape;
        uint32_t colour = slotColour(name, a, b, current);
        int i = 0;
        while (true) {
            const double luminance = OKLab::relativeLuminance(colour);
            bool enough = true;
            for (uint32_t background : backgrounds) {
                if (OKLab::contrastRatio(luminance, OKLab::relativeLuminance(background)) < kMinimumContrast) {
                    enough = false;
                    break;
                }
            }
            if (enough || i == 80) break;
            current.L += step;
            colour = slotColour(name, a, b, current);
            ++i;
        }
        if (i > 0) notes_.push_back(fmt::format("wcag: {} L {:.3f} -> {:.3f}", name, shape.L, current.L));
        return colour;
    }

    void resolveAttention();
    void salienceGuard();
    void deriveChips(OrbPalette& palette);

    const AdapterPaletteSpec& spec_;
    std::vector<std::string> notes_;
    double base_ = 0;
    double direction_ = 1;
    double intensity_ = 1;
    double lightnessOffset_ = 0;
    double aBase_ = 0;
    double aDirection_ = 1;
    double familyChroma_ = 1;
};

void Derivation::resolveAttention() {
    if (spec_.anchorAttention) {
        aBase_ = kReferenceBaseHue;
        aDirection_ = -1;
        return;
    }
    if (!spec_.attentionHue) {
        aBase_ = base_;
        aDirection_ = direction_;
        return;
    }
    const double d = OKLab::normalizedHue(*spec_.attentionHue);
    double t = d;
    constexpr double lower = AdapterPaletteSpec::attentionSpanLower;
    constexpr double upper = AdapterPaletteSpec::attentionSpanUpper;
    if (d > lower && d < upper) t = d < (lower + upper) / 2 ? lower : upper;
    if (std::fabs(OKLab::signedHueDistance(d, t)) > 1e-9) {
        notes_.push_back(fmt::format(
            "attentionHue {:.1f} is inside the error/Claude-terracotta span ({:.1f}-{:.1f}): pushed to {:.1f}", d, lower,
            upper, t));
    }
    aDirection_ = OKLab::signedHueDistance(t, AdapterPaletteSpec::errorHue) > 0 ? 1 : -1;
    aBase_ = OKLab::normalizedHue(t - aDirection_ * OrbPalette::attentionRotation());
}

void Derivation::salienceGuard() {
    double cap = 0;
    bool first = true;
    for (A a : {A::waitingPermission, A::waitingQuestion}) {
        const PaletteShape& hi = hiShape(a);
        const double c = OKLab::maxInGamutChroma(hi.L, intensity_ * hi.C, slotHue(a, hi.L, hi.r));
        if (first || c < cap) cap = c;
        first = false;
    }
    double maxFamily = 0;
    for (A a : {A::thinking, A::tool, A::streaming}) maxFamily = std::max(maxFamily, hiShape(a).C);
    if (cap < intensity_ * maxFamily * 1.12) {
        familyChroma_ = cap / (maxFamily * 1.12);
        notes_.push_back(fmt::format("salience guard: attention hi capped at C {:.3f} by the gamut; adapter-family chroma x{:.2f}",
                                     cap, familyChroma_ / intensity_));
    } else {
        familyChroma_ = intensity_;
    }
}

void Derivation::deriveChips(OrbPalette& p) {
    for (ChipSlot chipSlot : allCases<ChipSlot>) {
        for (const auto& [slot, entry] : OrbPalette::chipShapes(chipSlot)) {
            const std::string name = fmt::format("{}.{}", toString(chipSlot), toString(slot));
            uint32_t colour = 0;
            switch (chipSlot) {
                case ChipSlot::glow:
                case ChipSlot::glowHi:
                    colour = slotColour(name, entry.source, slot, entry.shape);
                    break;
                case ChipSlot::tagDark:
                    colour = contrastFitted(name, entry.source, slot, entry.shape, {kDarkSurface}, 0.005);
                    break;
                case ChipSlot::tagLight:
                    colour = contrastFitted(name, entry.source, slot, entry.shape, {kLightSurface}, -0.005);
                    break;
            }
            p.chips(chipSlot)[slot] = colour;
        }
    }
    if (spec_.stateColour(A::done)) {
        p.chipTagLight[A::done] =
            contrastFitted("chipTagLight.done", A::done, A::done, OrbPalette::accentShapes().at(A::done), {kLightSurface}, -0.005);
    }
    for (A a : {A::idle, A::offline}) {
        auto colour = spec_.stateColour(a);
        auto ctx = overrideContext(a);
        if (!colour || !ctx || OKLab::chroma(OKLab::oklab(*colour)) < 0.02) continue;
        const double C = 0.1 * std::min(ctx->ratio, 1.3);
        p.chipTagDark[a] = contrastFitted(fmt::format("chipTagDark.{}", toString(a)), a, a,
                                          PaletteShape{0.75, C, std::nullopt}, {kDarkSurface}, 0.005);
        p.chipTagLight[a] = contrastFitted(fmt::format("chipTagLight.{}", toString(a)), a, a,
                                           PaletteShape{0.54, C, std::nullopt}, {kLightSurface}, -0.005);
    }
}

OrbPalette Derivation::run() {
    OrbPalette p;
    // 1. Base hue.
    p.requestedHue = OKLab::normalizedHue(spec_.baseHue);
    base_ = spec_.resolvedBaseHue();
    p.baseHue = base_;
    if (base_ != p.requestedHue) {
        notes_.push_back(fmt::format("baseHue {:.1f} is inside the error band ({:.1f} +/- {:.0f}): pushed to {:.1f}",
                                     p.requestedHue, AdapterPaletteSpec::errorHue, AdapterPaletteSpec::errorBand, base_));
    }
    // 2. Direction.
    direction_ = OKLab::signedHueDistance(base_, AdapterPaletteSpec::errorHue) > 0 ? 1 : -1;
    p.direction = direction_;
    // 3. Chroma and lightness offset.
    intensity_ = clampTo(spec_.chroma, 0.5, 1.3);
    lightnessOffset_ = clampTo(spec_.lightness, -0.05, 0.05);
    // 4. Attention base hue and direction.
    resolveAttention();
    // 6. Salience guard.
    salienceGuard();

    // 11. Ramps.
    p.ramps[A::empty] = {kBackground};
    for (A a : sessionActivityAllCases) {
        auto it = OrbPalette::rampShapes().find(a);
        if (it == OrbPalette::rampShapes().end()) continue;
        std::vector<uint32_t> steps;
        for (size_t k = 0; k < it->second.size(); ++k) steps.push_back(rampStepColour(a, k, it->second[k]));
        p.ramps[a] = std::move(steps);
    }

    // 12. Accents.
    p.accent = {{A::idle, 0xA39482}, {A::offline, 0x6B5F52}, {A::empty, 0x6B5F52}};
    for (const auto& [a, shape] : OrbPalette::accentShapes()) {
        p.accent[a] = contrastFitted(fmt::format("accent.{}", toString(a)), a, a, shape, {kBackground, kDarkSurface}, 0.005);
    }
    for (A a : {A::idle, A::offline}) {
        auto colour = spec_.stateColour(a);
        auto ctx = overrideContext(a);
        if (!colour || !ctx || OKLab::chroma(OKLab::oklab(*colour)) < 0.02) continue;
        const PaletteShape shape{0.78, 0.1 * std::min(ctx->ratio, 1.3), std::nullopt};
        p.accent[a] = contrastFitted(fmt::format("accent.{}", toString(a)), a, a, shape, {kBackground, kDarkSurface}, 0.005);
    }

    // 13. Chips.
    p.chipGlow = {{A::empty, 0x2A2420}};
    p.chipGlowHi = {{A::empty, 0x3A322B}};
    p.chipTagDark = {{A::idle, 0x6B6055}, {A::offline, 0x6B6055}, {A::empty, 0x6B6055}};
    p.chipTagLight = {{A::idle, 0x9A8E81}, {A::offline, 0x9A8E81}, {A::empty, 0x9A8E81}, {A::done, 0x1F1913}};
    deriveChips(p);

    // 14. Salience check.
    const LCHColour thinking = OKLab::oklch(p.ramps[A::thinking][2]);
    const LCHColour permission = OKLab::oklch(p.ramps[A::waitingPermission][2]);
    const double gap = std::fabs(OKLab::signedHueDistance(thinking.h, permission.h));
    if (permission.C < thinking.C * 1.1 || gap < 30) {
        notes_.push_back(fmt::format("salience: permission hi C {:.3f} vs thinking hi C {:.3f} (ratio {:.2f}), hue gap {:.0f} deg",
                                     permission.C, thinking.C, permission.C / thinking.C, gap));
    }
    // 15. Calm arc.
    if (!spec_.anchorAttention && !spec_.attentionHue && permission.h >= AdapterPaletteSpec::calmArcLower &&
        permission.h <= AdapterPaletteSpec::calmArcUpper) {
        notes_.push_back(fmt::format(
            "attention: derived waiting hue {:.1f} is in the calm arc ({:.0f}-{:.0f}, reads OK/info or next to Claude gold): set attentionHue",
            permission.h, AdapterPaletteSpec::calmArcLower, AdapterPaletteSpec::calmArcUpper));
    }

    // 16. Assembly.
    p.caret = p.accent[A::streaming];
    p.bg = 0x0B0908;
    p.text = 0xF2E8DC;
    p.textDim = 0xA39482;
    p.textFaint = 0x6B5F52;
    p.hair = 0x231D18;
    p.pipEmpty = 0x2A2420;
    p.notes = std::move(notes_);
    p.fillQuestionChips();
    return p;
}

}  // namespace

const std::map<SessionActivity, double>& OrbPalette::hueOffsets() {
    static const std::map<A, double> table{
        {A::idle, 1.4},  {A::starting, -2.0},          {A::thinking, 2.5},       {A::tool, 0.7},
        {A::streaming, -3.1}, {A::waitingPermission, 33.0}, {A::waitingQuestion, 29.5}, {A::done, 1.4},
        {A::compacting, -5.7}, {A::offline, 9.8}};
    return table;
}

const std::map<SessionActivity, std::vector<PaletteShape>>& OrbPalette::rampShapes() {
    static const std::map<A, std::vector<PaletteShape>> table = [] {
        auto ramp = [](std::initializer_list<std::pair<double, double>> steps) {
            std::vector<PaletteShape> shapes;
            for (const auto& [L, C] : steps) shapes.push_back(PaletteShape{L, C, std::nullopt});
            return shapes;
        };
        return std::map<A, std::vector<PaletteShape>>{
            {A::idle, ramp({{0.1829, 0.0167}, {0.3025, 0.0427}, {0.5323, 0.0802}, {0.7385, 0.0911}, {0.8812, 0.0641}})},
            {A::starting, ramp({{0.2098, 0.0228}, {0.4066, 0.0607}, {0.6921, 0.0822}, {0.8915, 0.0681}, {0.9754, 0.0256}})},
            {A::thinking, ramp({{0.2068, 0.0314}, {0.4229, 0.0803}, {0.7507, 0.1295}, {0.841, 0.1196}, {0.9608, 0.0456}})},
            {A::tool, ramp({{0.2068, 0.0314}, {0.4353, 0.0821}, {0.7672, 0.1303}, {0.8595, 0.1174}, {0.9681, 0.0409}})},
            {A::streaming, ramp({{0.2261, 0.029}, {0.4922, 0.0846}, {0.7898, 0.1191}, {0.8883, 0.0964}, {0.9798, 0.0248}})},
            {A::waitingPermission,
             ramp({{0.191, 0.0437}, {0.3666, 0.1024}, {0.6471, 0.1521}, {0.7337, 0.1396}, {0.9034, 0.0609}})},
            {A::waitingQuestion,
             ramp({{0.1997, 0.0396}, {0.3897, 0.096}, {0.6677, 0.1534}, {0.7638, 0.13}, {0.9148, 0.0612}})},
            {A::done, ramp({{0.2054, 0.015}, {0.4251, 0.0364}, {0.7763, 0.056}, {0.9201, 0.0297}, {0.9862, 0.0142}})},
            {A::error, ramp({{0.1661, 0.0435}, {0.2833, 0.0928}, {0.4669, 0.1535}, {0.5533, 0.1855}, {0.7094, 0.1509}})},
            {A::compacting, ramp({{0.1943, 0.0117}, {0.3771, 0.0293}, {0.679, 0.0591}, {0.8434, 0.0591}, {0.944, 0.0278}})},
            {A::offline, ramp({{0.1805, 0.0064}, {0.2768, 0.0104}, {0.3993, 0.0183}, {0.498, 0.0193}})},
        };
    }();
    return table;
}

const std::map<SessionActivity, PaletteShape>& OrbPalette::accentShapes() {
    static const std::map<A, PaletteShape> table{
        {A::starting, {0.8624, 0.0765, std::nullopt}},
        {A::thinking, {0.7979, 0.1222, std::nullopt}},
        {A::tool, {0.841, 0.1196, std::nullopt}},
        {A::streaming, {0.841, 0.1196, std::nullopt}},
        {A::waitingPermission, {0.7337, 0.1396, std::nullopt}},
        {A::waitingQuestion, {0.7638, 0.13, std::nullopt}},
        {A::done, {0.9201, 0.0297, std::nullopt}},
        {A::error, {0.6683, 0.1574, std::nullopt}},
        {A::compacting, {0.8022, 0.0437, std::nullopt}},
    };
    return table;
}

const ChipShapeTable& OrbPalette::chipShapes(ChipSlot slot) {
    // Thinking, tool and streaming (and in most sets starting) share the thinking shape.
    static const std::array<ChipShapeTable, 4> tables{
        chipTable({{A::thinking, A::thinking, 0.7507, 0.1295},
                   {A::tool, A::thinking, 0.7507, 0.1295},
                   {A::streaming, A::thinking, 0.7507, 0.1295},
                   {A::starting, A::starting, 0.7301, 0.0925},
                   {A::compacting, A::compacting, 0.7543, 0.0845},
                   {A::waitingPermission, A::waitingPermission, 0.6677, 0.1534},
                   {A::done, A::done, 0.9201, 0.0297},
                   {A::error, A::error, 0.5533, 0.1855},
                   {A::idle, A::idle, 0.5456, 0.0768},
                   {A::offline, A::offline, 0.3879, 0.0138}}),
        chipTable({{A::thinking, A::thinking, 0.841, 0.1196},
                   {A::tool, A::thinking, 0.841, 0.1196},
                   {A::streaming, A::thinking, 0.841, 0.1196},
                   {A::starting, A::thinking, 0.841, 0.1196},
                   {A::compacting, A::thinking, 0.841, 0.1196},
                   {A::waitingPermission, A::waitingPermission, 0.7834, 0.1065},
                   {A::done, A::done, 0.9759, 0.0232},
                   {A::error, A::error, 0.6622, 0.1511},
                   {A::idle, A::idle, 0.6572, 0.0869},
                   {A::offline, A::offline, 0.4962, 0.0222}}),
        chipTable({{A::thinking, A::thinking, 0.7872, 0.1248},
                   {A::tool, A::thinking, 0.7872, 0.1248},
                   {A::streaming, A::thinking, 0.7872, 0.1248},
                   {A::starting, A::thinking, 0.7872, 0.1248},
                   {A::compacting, A::compacting, 0.7543, 0.0845},
                   {A::waitingPermission, A::waitingPermission, 0.7181, 0.1419},
                   {A::done, A::done, 0.9201, 0.0297},
                   {A::error, A::error, 0.5862, 0.1762}}),
        chipTable({{A::thinking, A::thinking, 0.5414, 0.1078},
                   {A::tool, A::thinking, 0.5414, 0.1078},
                   {A::streaming, A::thinking, 0.5414, 0.1078},
                   {A::starting, A::thinking, 0.5414, 0.1078},
                   {A::compacting, A::compacting, 0.5456, 0.0768},
                   {A::waitingPermission, A::waitingPermission, 0.5519, 0.1433},
                   {A::error, A::error, 0.5155, 0.1652}}),
    };
    return tables[static_cast<size_t>(slot)];
}

OrbPalette::ColourMap& OrbPalette::chips(ChipSlot slot) {
    return const_cast<ColourMap&>(std::as_const(*this).chips(slot));
}

const OrbPalette::ColourMap& OrbPalette::chips(ChipSlot slot) const {
    switch (slot) {
        case ChipSlot::glow: return chipGlow;
        case ChipSlot::glowHi: return chipGlowHi;
        case ChipSlot::tagDark: return chipTagDark;
        case ChipSlot::tagLight: return chipTagLight;
    }
    return chipGlow;
}

double OrbPalette::attentionRotation() {
    static const double rotation = 33.0 + (0.6471 - 0.75) * (-32);
    return rotation;
}

OrbPalette OrbPalette::derive(const AdapterPaletteSpec& spec) { return Derivation(spec).run(); }

void OrbPalette::fillQuestionChips() {
    auto ramp = ramps.find(A::waitingQuestion);
    auto acc = accent.find(A::waitingQuestion);
    if (ramp == ramps.end() || ramp->second.size() < 4 || acc == accent.end()) return;
    chipGlow[A::waitingQuestion] = ramp->second[2];
    chipGlowHi[A::waitingQuestion] = ramp->second[3];
    chipTagDark[A::waitingQuestion] = acc->second;
    const LCHColour lch = OKLab::oklch(acc->second);
    double L = lch.L;
    uint32_t colour = acc->second;
    while (OKLab::contrastRatio(OKLab::relativeLuminance(colour), kLightSurfaceLuminance) < kMinimumContrast && L > 0.02) {
        L -= 0.005;
        colour = OKLab::oklchToColour(L, OKLab::maxInGamutChroma(L, lch.C, lch.h), lch.h);
    }
    chipTagLight[A::waitingQuestion] = colour;
}

void hashInto(Hasher& h, const OrbPalette& p) {
    h.combineAll(p.requestedHue, p.baseHue, p.direction, p.ramps, p.accent, p.caret, p.chipGlow, p.chipGlowHi,
                 p.chipTagDark, p.chipTagLight, p.bg, p.text, p.textDim, p.textFaint, p.hair, p.pipEmpty, p.notes);
}

}  // namespace vazadar
