#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "VazadarRender/Hub/HubStripRenderer.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarRender/Text/TextLines.hpp"
#include "VazadarRender/Tiles/DetailTileRenderer.hpp"

namespace vazadar {

namespace {

constexpr uint32_t primaryInk = 0xF2E8DC;
constexpr uint32_t secondaryInk = 0xA39482;
constexpr double pipRowFraction = 0.8516949152542372;

// Height of a capital above the baseline, from the ink of "H".
double capHeight(const FontRef& font) {
    PangoLayout* layout = pango_layout_new(threadPangoContext());
    pango_layout_set_font_description(layout, font->description());
    pango_layout_set_text(layout, "H", 1);
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    const double baseline = pango_layout_get_baseline(layout);
    g_object_unref(layout);
    return (baseline - ink.y) / PANGO_SCALE;
}

double descentOf(const FontRef& font) { return TextLines::line("H", font, RGBAColor::fromRGB(0), true)->descent(); }

double widthOf(const std::string& text, const FontRef& font) {
    return text.empty() ? 0 : TextLines::measuredWidth(text, font);
}

void putLine(Canvas& canvas, const std::string& text, double x, double baseline, double maxWidth, const FontRef& font,
             uint32_t ink) {
    if (text.empty()) return;
    stampKeyTextLine(canvas, text, std::round(x), std::round(baseline), maxWidth, font, RGBAColor::fromRGB(ink), 1.0);
}

std::string printedDouble(double v) {
    std::string s = fmt::format("{}", v);
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

}  // namespace

FontRef HubStripRenderer::font(double size, double weight) {
    const std::string key = fmt::format("{}|{}|{}|{}", printedDouble(size), printedDouble(weight),
                                        monoText ? "true" : "false",
                                        typeface_ ? std::string(toString(*typeface_)) : std::string("default"));
    if (auto it = fontCache_.find(key); it != fontCache_.end()) return it->second;
    FontRef made = DetailTileRenderer::makeFont(monoText, typeface_, size, weight);
    if (fontCache_.size() >= fontCapacity) fontCache_.clear();
    fontCache_.emplace(key, made);
    return made;
}

const HubStripTextLayer* HubStripRenderer::textLayer(const Resolved& resolved, int64_t width, int64_t height) {
    Hasher h;
    h.combine(resolved.study.has_value());
    if (resolved.study) hashInto(h, *resolved.study);
    h.combine(resolved.text);
    hashInto(h, resolved.lead->spec);
    return layerFor(textLayers_, h.finalize(), width, height, resolved, nullptr);
}

const HubStripTextLayer* HubStripRenderer::focusTextLayer(const Resolved& resolved, const std::string& caption,
                                                          int64_t width, int64_t height) {
    Hasher h;
    h.combine(resolved.study.has_value());
    if (resolved.study) hashInto(h, *resolved.study);
    h.combine(resolved.text);
    hashInto(h, resolved.lead->spec);
    h.combine(caption);
    return layerFor(focusLayers_, h.finalize(), width, height, resolved, &caption);
}

const HubStripTextLayer* HubStripRenderer::layerFor(std::map<int64_t, std::unique_ptr<HubStripTextLayer>>& layers,
                                                    uint64_t key, int64_t width, int64_t height,
                                                    const Resolved& resolved, const std::string* caption) {
    const int64_t sizeKey = (width << 16) | height;
    if (auto it = layers.find(sizeKey); it != layers.end() && it->second->key == key) {
        lastBodySize_ = it->second->body;
        return it->second.get();
    }
    auto layer = std::make_unique<HubStripTextLayer>(key, width, height);
    if (!layer->surface()) return nullptr;
    cairo_t* cr = textContext(layer->surface());
    {
        Canvas canvas(cr);
        if (!caption) {
            layoutText(canvas, resolved, width, height);
        } else {
            int64_t layoutHeight = height;
            if (resolved.study && resolved.study->production &&
                static_cast<double>(width) / static_cast<double>(height) < 2.6)
                layoutHeight = static_cast<int64_t>(static_cast<double>(height) * 0.8);
            layoutText(canvas, resolved, width, std::max<int64_t>(layoutHeight, 1));
            drawCaption(canvas, *caption, width, height);
        }
        canvas.flush();
    }
    cairo_destroy(cr);
    layer->trim();
    layer->body = lastBodySize_;
    if (layers.size() > layerCapacity - 1 && !layers.contains(sizeKey)) layers.clear();
    auto& slot = layers[sizeKey];
    slot = std::move(layer);
    return slot.get();
}

void HubStripRenderer::layoutText(Canvas& canvas, const Resolved& resolved, int64_t width, int64_t height) {
    const double W = static_cast<double>(width), H = static_cast<double>(height);
    if (resolved.study) {
        const double body = W / H < 2.6 ? 11 * std::min(W / 118, H / 118) : 24 * std::min(W / 700, H / 150);
        HubDesignStudy::render(canvas, resolved.text, *resolved.study, *fonts_, *resolved.lead, width, height);
        lastBodySize_ = body;
        return;
    }
    drawLegacy(canvas, resolved.text, *resolved.lead, W, H);
}

void HubStripRenderer::drawLegacy(Canvas& canvas, const HubText& text, const PaletteSet& lead, double W, double H) {
    const double s = std::min(W / 420, H / 152);
    const double body = 25 * s;
    lastBodySize_ = body;
    const FontRef countFont = font(54 * s, 600), labelFont = font(40 * s, 560), nameFont = font(30 * s, 500),
                  bodyFont = font(body, 500);
    const double gap1 = 8.8 * s + 6 * s, gap2 = 6.6 * s + 5 * s;
    const double capCount = capHeight(countFont), capName = capHeight(nameFont), capBody = capHeight(bodyFont);
    const double block = capCount + gap1 + capName + gap2 + capBody + 0.22 * body;
    const double top = std::max(std::round((H * pipRowFraction - 10 * s - block) * 0.5), 8 * s);
    const double countBase = top + capCount;
    const double nameBase = countBase + gap1 + capName;
    const double rowBase = nameBase + gap2 + capBody;
    const double m = std::round(14 * s), R = W - m, A = std::max(W - 2 * m, 1.0);

    int64_t number = text.working;
    std::string label = "working";
    uint32_t colour = primaryInk;
    if (text.waiting > 0) {
        number = text.waiting;
        label = "waiting";
        colour = lead.accent(OrbState::permission);
    } else if (text.errors > 0) {
        number = text.errors;
        label = text.errors == 1 ? "error" : "errors";
        colour = lead.accent(OrbState::error);
    }
    const std::string numberText = std::to_string(number);
    const double numberWidth = widthOf(numberText, countFont);
    putLine(canvas, numberText, m, countBase, A, countFont, colour);
    const double labelX = m + numberWidth + 12 * s;
    putLine(canvas, label, labelX, countBase, std::max(R - labelX, 1.0), labelFont, colour);
    const std::string name = text.waiting > 0 ? text.firstWaitingName.value_or("") : "none waiting";
    putLine(canvas, name, m, nameBase, A, nameFont, secondaryInk);

    std::vector<std::string> parts;
    if (text.working >= 1 && (text.waiting != 0 || text.errors != 0)) parts.push_back(fmt::format("{} working", text.working));
    if (text.done > 0) parts.push_back(fmt::format("{} done", text.done));
    if (text.waiting > 0 && text.errors > 0 && parts.size() < 2) parts.push_back(fmt::format("{} error", text.errors));
    std::string totals;
    for (size_t i = 0; i < parts.size() && i < 2; ++i) totals += (i ? " · " : "") + parts[i];

    struct Chip {
        std::string text;
        uint32_t ink;
        bool dot;
    };
    std::vector<Chip> chips;
    const double gap = 0.7 * body, dot = std::round(0.36 * body), dotGap = 0.25 * body;
    const double totalsWidth = widthOf(totals, bodyFont);
    if (!text.agents.empty() && text.agents.size() <= 4) {
        double need = m + (totals.empty() ? -gap : totalsWidth);
        for (const HubAgentTotal& a : text.agents) {
            chips.push_back({a.agent.displayName() + " " + HubDesignStudy::countText(a.count), a.ink, true});
            need += gap + dotGap + dot + widthOf(chips.back().text, bodyFont);
        }
        if (R < need) chips.clear();
    }
    if (chips.empty()) {
        if (text.agents.size() <= 4) {
            for (const HubAgentTotal& a : text.agents) chips.push_back({HubDesignStudy::countText(a.count), a.ink, true});
        } else {
            int64_t rest = 0;
            for (size_t i = 0; i < text.agents.size(); ++i) {
                if (i < 3) chips.push_back({HubDesignStudy::countText(text.agents[i].count), text.agents[i].ink, true});
                else rest += text.agents[i].count;
            }
            chips.push_back({"+" + HubDesignStudy::countText(rest), secondaryInk, false});
        }
    }
    putLine(canvas, totals, m, rowBase, A, bodyFont, secondaryInk);
    double x = totals.empty() ? m : m + totalsWidth + gap;
    for (const Chip& chip : chips) {
        if (!(x < R - body)) break;
        if (chip.dot) {
            canvas.fillEllipse(RectF{x, rowBase - 0.36 * body, dot, dot}, RGBAColor::fromRGB(chip.ink));
            x += dotGap + dot;
        }
        if (!chip.text.empty()) {
            putLine(canvas, chip.text, x, rowBase, std::max(R - x, 1.0), bodyFont, chip.ink);
            x = std::round(x) + widthOf(chip.text, bodyFont) + gap;
        } else {
            x += gap;
        }
    }
}

void HubStripRenderer::drawCaption(Canvas& canvas, const std::string& caption, int64_t width, int64_t height) {
    if (caption.empty()) return;
    const double W = static_cast<double>(width), H = static_cast<double>(height);
    const FontRef captionFont = font(std::round(lastBodySize_ * 0.6), 500);
    const double m = std::round(std::min(W / 420, H / 152) * 14);
    const double baseline = H * pipRowFraction + (capHeight(captionFont) - descentOf(captionFont)) * 0.5;
    putLine(canvas, caption, m, baseline, std::max(W - 2 * m, 1.0), captionFont, secondaryInk);
}

}  // namespace vazadar
