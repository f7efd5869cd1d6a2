#include "VazadarRender/Orb/HubDesignStudy.hpp"

#include <cmath>

#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarContracts/Topics/TopicCopy.hpp"
#include "VazadarContracts/Topics/TopicHubWording.hpp"
#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

namespace {

constexpr double keySide = KeypadGeometry::keySize;

constexpr uint32_t primaryInk = 0xF2E8DC;
constexpr uint32_t secondaryInk = 0xA39482;

FontRef hubFace(const FontSet& fonts, double size) {
    const FontRef& base = fonts.hubBig;
    if (!base) return base;
    return Font::make(base->requestedFamily(), size, base->weight(), base->axes());
}

double drawText(Canvas& canvas, const FontSet& fonts, const std::string& text, uint32_t colour, double size, double x,
                double y, double maxWidth) {
    if (text.empty()) return 0;
    FontRef font = hubFace(fonts, size);
    if (!font) return 0;
    return stampKeyTextLine(canvas, text, x, std::round(y), maxWidth, font, RGBAColor::fromRGB(colour), 1.0);
}

void drawGlobe(Canvas& canvas, double x, double top, double side, double fs = 1.0) {
    RGBAColor ink = RGBAColor::fromRGB(secondaryInk);
    double width = std::max(fs, 0.75);
    canvas.save();
    canvas.strokeEllipse(RectF{x, top, side, side}, ink, width);
    canvas.strokeEllipse(RectF{x + 0.27 * side, top, side - 0.54 * side, side}, ink, width);
    canvas.strokePolylines({{PointF{x, top + side / 2}, PointF{x + side, top + side / 2}}}, ink, width, false, false);
    canvas.restore();
}

}  // namespace

void hashInto(Hasher& h, const HubDesignStudy::Place& p) { h.combineAll(p.name, p.waiting, p.working, p.ink, p.selected); }

void hashInto(Hasher& h, const HubDesignStudy& s) {
    h.combineAll(std::string(toString(s.direction)), s.targetName, s.destination, s.places, s.remote, s.emptyName,
                 s.production, s.phoneControls);
}

std::string HubDesignStudy::countText(int64_t count) { return count >= 100 ? "99+" : std::to_string(count); }

HubDesignStudy HubDesignStudy::fromSummary(const HubSummary& summary) {
    HubDesignStudy study;
    study.direction = Direction::urgency;
    if (summary.globalTarget) study.targetName = summary.globalTarget->displayName;
    else if (summary.waitingTarget) study.targetName = summary.waitingTarget->name;
    else study.targetName = summary.firstWaitingName;
    if (summary.activeTopicID) study.destination = TopicHubWording(summary, false).destination;
    else if (summary.waitingTarget) study.destination = summary.waitingTarget->pageLabel();
    if (summary.globalTarget) study.remote = summary.globalTarget->remoteHost.has_value();
    else if (summary.waitingTarget) study.remote = summary.waitingTarget->host != localHost;
    if (summary.activeTopicEmpty && summary.waitingCount() == 0) study.emptyName = summary.activeTopicName;
    study.production = true;
    return study;
}

std::optional<HubDesignStudy> HubDesignStudy::chosen(const HubSummary& summary,
                                                     const std::optional<HubDesignStudy>& set, bool legacyLayout,
                                                     const std::optional<HubPhoneControls>& controls) {
    std::optional<HubDesignStudy> study = set;
    if (!study && !legacyLayout) study = fromSummary(summary);
    if (study) study->phoneControls = controls;
    return study;
}

void HubDesignStudy::render(Canvas& canvas, const HubText& text, const HubDesignStudy& study, const FontSet& fonts,
                            const PaletteSet& palette) {
    render(canvas, text, study, fonts, palette, KeypadGeometry::keySize, KeypadGeometry::keySize);
}

namespace {

// Draws at design points scaled to the canvas: the key (118 x 118) or the strip (700 x 150).
struct StudyPainter {
    Canvas& canvas;
    const FontSet& fonts;
    bool strip = false;
    double sx = 1, sy = 1, fs = 1;
    double W = 0, H = 0;  // pixels

    void put(const std::string& t, uint32_t colour, double size, double x, double y, double maxWidth) const {
        drawText(canvas, fonts, t, colour, size * fs, x * sx, y * sy, maxWidth * sx);
    }
    void fill(const RectF& r, RGBAColor colour) const {
        canvas.fillRect(RectF{r.x * sx, r.y * sy, r.width * sx, r.height * sy}, colour);
    }
};

// The first row: the most urgent count and its word, and the name under it.
struct Headline {
    std::string count, word, name;
    uint32_t colour = primaryInk;
    bool quiet = false;
};

Headline headlineOf(const HubText& text, const HubDesignStudy& study, const PaletteSet& palette) {
    Headline h;
    if (text.waiting >= 1) {
        h.count = HubDesignStudy::countText(text.waiting);
        h.word = "waiting";
        h.colour = palette.accent(OrbState::permission);
        h.name = study.targetName ? *study.targetName : text.firstWaitingName.value_or("");
    } else if (text.errors >= 1) {
        h.count = HubDesignStudy::countText(text.errors);
        h.word = text.errors == 1 ? "error" : "errors";
        h.colour = palette.accent(OrbState::error);
        h.name = study.emptyName ? "" : "none waiting";
    } else {
        h.count = HubDesignStudy::countText(text.working);
        h.word = "working";
        h.name = study.emptyName ? "" : "none waiting";
        h.quiet = text.working == 0;
    }
    return h;
}

// The other counts, at most two, joined by a dot.
std::string detailOf(const HubText& text, const HubDesignStudy& study) {
    std::vector<std::string> parts;
    bool thirdRow = text.waiting < 1 && text.errors < 1;
    if (text.working >= 1 && !(thirdRow && !study.emptyName))
        parts.push_back(HubDesignStudy::countText(text.working) + " working");
    if (text.errors >= 1 && (text.waiting >= 1 || study.emptyName))
        parts.push_back(HubDesignStudy::countText(text.errors) + " error");
    if (text.done >= 1) parts.push_back(HubDesignStudy::countText(text.done) + " done");
    if (parts.size() > 2) parts.resize(2);
    return parts.empty() ? "" : parts[0] + (parts.size() > 1 ? " · " + parts[1] : "");
}

// The headline at a design point with a count size: wide style on the strip, else narrow.
void drawHeadline(const StudyPainter& p, const HubDesignStudy& study, const Headline& h, double hx, double hy,
                  double countSize) {
    const bool strip = p.strip;
    if (study.emptyName) {
        p.put(TopicCopy::localized(strip ? "topics.empty" : "topics.emptyShort", {{"topic", *study.emptyName}}),
              h.colour, strip ? 26 : 14, hx, hy, strip ? 400 : 102);
    } else if (h.quiet) {
        p.put("Quiet", h.colour, countSize, hx, hy, strip ? 280 : 102);
    } else {
        p.put(h.count, h.colour, countSize, hx, hy, strip ? 122 : 64);
        FontRef font = hubFace(p.fonts, countSize * p.fs);
        double cw = font ? keyTextWidth(p.canvas, h.count, font, RGBAColor::fromRGB(h.colour)) : 0;
        double wx = hx + (strip ? 12 : 5) + cw / p.sx;
        double right = study.phoneControls ? (p.W - 208) / p.sx : strip ? 320 : 110;
        p.put(h.word, h.colour, strip ? 32 : 12, wx, hy - (strip ? 3 : 2), right - wx);
    }
}

// The phone form: a text column between the page buttons, the controls drawn last.
void drawUrgencyPhone(const StudyPainter& p, const HubDesignStudy& study, const Headline& h,
                      const std::string& detail) {
    const double sx = p.sx, sy = p.sy, fs = p.fs;
    const double C = p.W - 320, D = study.destination.empty() ? 0 : 176;
    const double x = 112 / sx;
    drawHeadline(p, study, h, x, 54, h.count.size() < 3 ? 58 : 48);
    p.put(h.name, primaryInk, 29, study.remote ? 134 / sx : x, 91, (study.remote ? C - 22 : C) / sx);
    if (study.remote) drawGlobe(p.canvas, 112, 72 * sy, 16 * fs, fs);
    p.put(detail, secondaryInk, 22, x, 119, (C - D - (D > 0 ? 12 : 0)) / sx);
    p.put(study.destination, secondaryInk, 22, (112 + C - D) / sx, 119, D / sx);
    study.phoneControls->draw(p.canvas, static_cast<int64_t>(p.W), static_cast<int64_t>(p.H));
}

void drawUrgency(const StudyPainter& p, const HubDesignStudy& study, const Headline& h, const std::string& detail) {
    const double sx = p.sx, sy = p.sy, fs = p.fs;
    if (study.phoneControls) return drawUrgencyPhone(p, study, h, detail);
    if (p.strip) {
        drawHeadline(p, study, h, 24, 66, 58);
        p.put(h.name, primaryInk, 29, study.remote ? 46 : 24, 108, study.remote ? 360 : 382);
        if (study.remote) drawGlobe(p.canvas, 24 * sx, 89 * sy, 16 * fs, fs);
        if (!detail.empty() || !study.destination.empty())
            p.fill(RectF{426, 28, 1, 84}, RGBAColor::fromRGB(secondaryInk, 0.35));
        p.put(detail, secondaryInk, 24, 451, 59, 225);
        p.put(study.destination, secondaryInk, 22, 451, 103, 225);
    } else {
        const size_t digits = h.count.size();
        drawHeadline(p, study, h, 8, 39, digits == 1 ? 34 : digits == 2 ? 29 : 24);
        p.put(h.name, primaryInk, 13, study.remote ? 20 : 8, 61, study.remote ? 90 : 102);
        if (study.remote) drawGlobe(p.canvas, 8 * sx, 52 * sy, 9 * fs, fs);
        p.put(detail, secondaryInk, 11, 8, 83, 102);
        p.put(study.destination, secondaryInk, 11, 8, 104, 102);
    }
}

void drawSpectrum(const StudyPainter& p, const HubText& text, const HubDesignStudy& study, const Headline& h,
                  const std::string& detail) {
    if (p.strip) {
        drawHeadline(p, study, h, 24, 48, 44);
        p.put(h.name, primaryInk, 27, 310, 45, 366);
        p.put(detail, secondaryInk, 23, 24, 82, 415);
        p.put(study.destination, secondaryInk, 19, 492, 82, 184);
    } else {
        drawHeadline(p, study, h, 8, 34, 30);
        p.put(h.name, primaryInk, 13, 8, 54, 102);
        p.put(detail, secondaryInk, 11, 8, 74, 102);
    }
    for (const auto& segment : HubDesignStudy::spectrumSegments(text, p.strip)) {
        p.fill(segment.bar, RGBAColor::fromRGB(segment.ink, 0.8));
        if (p.strip) {
            std::string label = segment.agent ? segment.agent->displayName() + " " + segment.label : segment.label;
            p.put(label, segment.ink, 18, segment.slotX, 135, segment.slotWidth - 6);
        } else {
            p.fill(RectF{segment.slotX, 103, 3, 3}, RGBAColor::fromRGB(segment.ink));
            p.put(segment.label, segment.ink, 11, segment.slotX + 5, 108, segment.slotWidth - 6);
        }
    }
}

void drawMap(const StudyPainter& p, const HubDesignStudy& study, const Headline& h, const PaletteSet& palette) {
    const bool strip = p.strip;
    if (strip) {
        drawHeadline(p, study, h, 24, 43, 42);
        p.put(h.name, primaryInk, 27, 310, 42, 366);
    } else {
        drawHeadline(p, study, h, 8, 29, 26);
        p.put(h.name, primaryInk, 12, 8, 48, 102);
    }
    for (size_t i = 0; i < study.places.size() && i < 3; ++i) {
        const HubDesignStudy::Place& place = study.places[i];
        const double k = static_cast<double>(i);
        RectF row = strip ? RectF{24 + 222 * k, 66, 208, 70} : RectF{8, 56 + 19 * k, 102, 17};
        p.fill(row, RGBAColor::fromRGB(place.ink, place.selected ? 0.12 : 0.035));
        if (place.selected)
            p.fill(RectF{row.x, row.y, strip ? 3.0 : 2.0, row.height}, RGBAColor::fromRGB(secondaryInk, 0.8));
        bool waits = place.waiting >= 1;
        std::string placeCount = waits ? HubDesignStudy::countText(place.waiting) + " waiting"
                                       : HubDesignStudy::countText(place.working) + " working";
        uint32_t placeInk = waits ? palette.accent(OrbState::permission) : secondaryInk;
        if (strip) {
            p.put(place.name, primaryInk, 20, row.x + 12, 92, 184);
            p.put(placeCount, placeInk, 22, row.x + 12, 122, 184);
        } else {
            p.put(place.name, secondaryInk, 10, 13, row.y + 12, 37);
            p.put(placeCount, placeInk, 10, 53, row.y + 12, 57);
        }
    }
}

}  // namespace

void HubDesignStudy::render(Canvas& canvas, const HubText& text, const HubDesignStudy& study, const FontSet& fonts,
                            const PaletteSet& palette, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return;
    const double W = static_cast<double>(width), H = static_cast<double>(height);
    const bool strip = W / H >= 2.6;
    const double sx = study.phoneControls ? W / 696 : strip ? W / 700 : W / keySide;
    const double sy = H / (strip ? 150.0 : keySide);
    const StudyPainter painter{canvas, fonts, strip, sx, sy, std::min(sx, sy), W, H};
    const Headline headline = headlineOf(text, study, palette);
    switch (study.direction) {
    case Direction::urgency: drawUrgency(painter, study, headline, detailOf(text, study)); break;
    case Direction::spectrum: drawSpectrum(painter, text, study, headline, detailOf(text, study)); break;
    case Direction::map: drawMap(painter, study, headline, palette); break;
    }
}

std::vector<HubDesignStudy::Segment> HubDesignStudy::spectrumSegments(const HubText& text, bool strip) {
    struct Part {
        std::string label;
        uint32_t ink;
        int64_t weight;
        std::optional<AgentKind> agent;
    };
    std::vector<Part> parts;
    const auto& agents = text.agents;
    int64_t total = 0;
    for (const auto& a : agents) total += std::max<int64_t>(a.count, 0);
    if (agents.size() <= 4) {
        for (const auto& a : agents) parts.push_back({countText(a.count), a.ink, std::max<int64_t>(a.count, 0), a.agent});
    } else {
        int64_t rest = 0;
        for (size_t i = 0; i < agents.size(); ++i) {
            if (i < 3) parts.push_back({countText(agents[i].count), agents[i].ink, std::max<int64_t>(agents[i].count, 0), agents[i].agent});
            else rest += std::max<int64_t>(agents[i].count, 0);
        }
        parts.push_back({"+" + countText(rest), secondaryInk, rest, std::nullopt});
    }
    total = std::max<int64_t>(total, 1);
    const double x0 = strip ? 24 : 8, barWidth = strip ? 652 : 102, top = strip ? 101 : 86, height = strip ? 6 : 4;
    double slot = barWidth / static_cast<double>(std::max<size_t>(parts.size(), 1));
    double x = x0;
    std::vector<Segment> out;
    for (size_t i = 0; i < parts.size(); ++i) {
        double share = barWidth * static_cast<double>(parts[i].weight) / static_cast<double>(total);
        out.push_back(Segment{parts[i].label, parts[i].ink, RectF{x, top, std::max(share - 2, 1.0), height},
                              x0 + static_cast<double>(i) * slot, slot, parts[i].agent});
        x += share;
    }
    return out;
}

void HubDesignStudy::drawPulseLine(Canvas& canvas, const HubText& text, const HubDesignStudy& study,
                                   const PaletteSet& palette, const std::vector<float>& times) {
    drawPulseLine(canvas, text, study, palette, times, KeypadGeometry::keySize, KeypadGeometry::keySize);
}

void HubDesignStudy::drawPulseLine(Canvas& canvas, const HubText& text, const HubDesignStudy& study,
                                   const PaletteSet& palette, const std::vector<float>& times, int64_t width,
                                   int64_t height) {
    if (study.direction != Direction::urgency || width <= 0 || height <= 0) return;
    const double W = static_cast<double>(width), H = static_cast<double>(height);
    const bool wide = 2 * H < W;
    const double sx = wide ? W / 700 : W / keySide, sy = wide ? H / 150 : H / keySide;
    const RectF line = wide ? RectF{24, 131, 652, 2} : RectF{8, 112, 102, 1};
    uint32_t colour = text.waiting >= 1  ? palette.accent(OrbState::permission)
                      : text.errors >= 1 ? palette.accent(OrbState::error)
                                         : primaryInk;
    float alpha = 0.18f;
    if (text.waiting >= 1) {
        alpha = 0.45f;
        if (!times.empty()) {
            float sum = 0;
            for (float s : times) {
                float u = 0.5f - 0.5f * std::cos(6.2831855f * s / 1.6f);
                sum += u * u * (3.0f - 2.0f * u);
            }
            alpha = 0.45f + 0.3f * (sum / static_cast<float>(times.size()));
        }
    }
    canvas.save();
    canvas.fillRect(RectF{line.x * sx, line.y * sy, line.width * sx, line.height * sy}, RGBAColor::fromRGB(colour, alpha));
    canvas.restore();
}

}  // namespace vazadar
