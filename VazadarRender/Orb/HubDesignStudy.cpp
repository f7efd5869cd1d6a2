#include "VazadarRender/Orb/HubDesignStudy.hpp"

#include <cmath>

#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarContracts/Topics/TopicCopy.hpp"
#include "VazadarContracts/Topics/TopicHubWording.hpp"

namespace vazadar {

namespace {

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
                 s.production);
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

void HubDesignStudy::render(Canvas& canvas, const HubText& text, const HubDesignStudy& study, const FontSet& fonts,
                            const PaletteSet& palette) {
    render(canvas, text, study, fonts, palette, 118, 118);
}

void HubDesignStudy::render(Canvas& canvas, const HubText& text, const HubDesignStudy& study, const FontSet& fonts,
                            const PaletteSet& palette, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return;
    const double W = static_cast<double>(width), H = static_cast<double>(height);
    const bool strip = W / H >= 2.6;
    const double sx = strip ? W / 700 : W / 118;
    const double sy = H / (strip ? 150.0 : 118.0);
    const double fs = std::min(sx, sy);
    auto put = [&](const std::string& t, uint32_t colour, double size, double x, double y, double maxWidth) {
        drawText(canvas, fonts, t, colour, size * fs, x * sx, y * sy, maxWidth * sx);
    };
    auto fill = [&](const RectF& r, RGBAColor colour) {
        canvas.fillRect(RectF{r.x * sx, r.y * sy, r.width * sx, r.height * sy}, colour);
    };
    std::string count, word, name;
    uint32_t headColour = primaryInk;
    bool quiet = false;
    if (text.waiting >= 1) {
        count = countText(text.waiting);
        word = "waiting";
        headColour = palette.accent(OrbState::permission);
        name = study.targetName ? *study.targetName : text.firstWaitingName.value_or("");
    } else if (text.errors >= 1) {
        count = countText(text.errors);
        word = text.errors == 1 ? "error" : "errors";
        headColour = palette.accent(OrbState::error);
        name = study.emptyName ? "" : "none waiting";
    } else {
        count = countText(text.working);
        word = "working";
        name = study.emptyName ? "" : "none waiting";
        quiet = text.working == 0;
    }
    std::vector<std::string> parts;
    bool thirdRow = text.waiting < 1 && text.errors < 1;
    if (text.working >= 1 && !(thirdRow && !study.emptyName)) parts.push_back(countText(text.working) + " working");
    if (text.errors >= 1 && (text.waiting >= 1 || study.emptyName)) parts.push_back(countText(text.errors) + " error");
    if (text.done >= 1) parts.push_back(countText(text.done) + " done");
    if (parts.size() > 2) parts.resize(2);
    std::string detail = parts.empty() ? "" : parts[0] + (parts.size() > 1 ? " · " + parts[1] : "");

    // The headline at a design point with a count size: wide style on the strip, else narrow.
    auto headline = [&](double hx, double hy, double countSize) {
        if (study.emptyName) {
            put(TopicCopy::localized(strip ? "topics.empty" : "topics.emptyShort", {{"topic", *study.emptyName}}),
                headColour, strip ? 26 : 14, hx, hy, strip ? 400 : 102);
        } else if (quiet) {
            put("Quiet", headColour, countSize, hx, hy, strip ? 280 : 102);
        } else {
            put(count, headColour, countSize, hx, hy, strip ? 122 : 64);
            FontRef font = hubFace(fonts, countSize * fs);
            double cw = font ? keyTextWidth(canvas, count, font, RGBAColor::fromRGB(headColour)) : 0;
            double wx = hx + (strip ? 12 : 5) + cw / sx;
            double right = strip ? 320 : 110;
            put(word, headColour, strip ? 32 : 12, wx, hy - (strip ? 3 : 2), right - wx);
        }
    };

    switch (study.direction) {
    case Direction::urgency:
        if (strip) {
            headline(24, 66, 58);
            put(name, primaryInk, 29, study.remote ? 46 : 24, 108, study.remote ? 360 : 382);
            if (study.remote) drawGlobe(canvas, 24 * sx, 89 * sy, 16 * fs, fs);
            if (!detail.empty() || !study.destination.empty())
                fill(RectF{426, 28, 1, 84}, RGBAColor::fromRGB(secondaryInk, 0.35));
            put(detail, secondaryInk, 24, 451, 59, 225);
            put(study.destination, secondaryInk, 22, 451, 103, 225);
        } else {
            headline(8, 39, count.size() == 1 ? 34 : count.size() == 2 ? 29 : 24);
            put(name, primaryInk, 13, study.remote ? 20 : 8, 61, study.remote ? 90 : 102);
            if (study.remote) drawGlobe(canvas, 8 * sx, 52 * sy, 9 * fs, fs);
            put(detail, secondaryInk, 11, 8, 83, 102);
            put(study.destination, secondaryInk, 11, 8, 104, 102);
        }
        break;
    case Direction::spectrum: {
        if (strip) {
            headline(24, 48, 44);
            put(name, primaryInk, 27, 310, 45, 366);
            put(detail, secondaryInk, 23, 24, 82, 415);
            put(study.destination, secondaryInk, 19, 492, 82, 184);
        } else {
            headline(8, 34, 30);
            put(name, primaryInk, 13, 8, 54, 102);
            put(detail, secondaryInk, 11, 8, 74, 102);
        }
        for (const auto& segment : spectrumSegments(text, strip)) {
            fill(segment.bar, RGBAColor::fromRGB(segment.ink, 0.8));
            if (strip) {
                std::string label = segment.agent ? segment.agent->displayName() + " " + segment.label : segment.label;
                put(label, segment.ink, 18, segment.slotX, 135, segment.slotWidth - 6);
            } else {
                fill(RectF{segment.slotX, 103, 3, 3}, RGBAColor::fromRGB(segment.ink));
                put(segment.label, segment.ink, 11, segment.slotX + 5, 108, segment.slotWidth - 6);
            }
        }
        break;
    }
    case Direction::map:
        if (strip) {
            headline(24, 43, 42);
            put(name, primaryInk, 27, 310, 42, 366);
        } else {
            headline(8, 29, 26);
            put(name, primaryInk, 12, 8, 48, 102);
        }
        for (size_t i = 0; i < study.places.size() && i < 3; ++i) {
            const Place& place = study.places[i];
            const double k = static_cast<double>(i);
            RectF row = strip ? RectF{24 + 222 * k, 66, 208, 70} : RectF{8, 56 + 19 * k, 102, 17};
            fill(row, RGBAColor::fromRGB(place.ink, place.selected ? 0.12 : 0.035));
            if (place.selected) fill(RectF{row.x, row.y, strip ? 3.0 : 2.0, row.height}, RGBAColor::fromRGB(secondaryInk, 0.8));
            bool waits = place.waiting >= 1;
            std::string placeCount = waits ? countText(place.waiting) + " waiting" : countText(place.working) + " working";
            uint32_t placeInk = waits ? palette.accent(OrbState::permission) : secondaryInk;
            if (strip) {
                put(place.name, primaryInk, 20, row.x + 12, 92, 184);
                put(placeCount, placeInk, 22, row.x + 12, 122, 184);
            } else {
                put(place.name, secondaryInk, 10, 13, row.y + 12, 37);
                put(placeCount, placeInk, 10, 53, row.y + 12, 57);
            }
        }
        break;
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
    drawPulseLine(canvas, text, study, palette, times, 118, 118);
}

void HubDesignStudy::drawPulseLine(Canvas& canvas, const HubText& text, const HubDesignStudy& study,
                                   const PaletteSet& palette, const std::vector<float>& times, int64_t width,
                                   int64_t height) {
    if (study.direction != Direction::urgency || width <= 0 || height <= 0) return;
    const double W = static_cast<double>(width), H = static_cast<double>(height);
    const bool wide = 2 * H < W;
    const double sx = wide ? W / 700 : W / 118, sy = wide ? H / 150 : H / 118;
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
