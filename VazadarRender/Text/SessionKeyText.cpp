#include "VazadarRender/Text/SessionKeyText.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarRender/Text/KeyTextLines.hpp"
#include "VazadarRender/Text/KeyTextRects.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarRender/Text/QuestionFaces.hpp"
#include "VazadarRender/Drawing/RemoteGlyph.hpp"
#include "VazadarRender/Text/TypewriterLayout.hpp"

namespace vazadar {

namespace {

constexpr uint32_t light = 0xF2E8DC;
constexpr uint32_t dim = 0xA39482;
constexpr uint32_t offlineTime = 0x6B5F52;

double smoothstep(double x) {
    double c = std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
    return c * c * (3 - 2 * c);
}

double dimOf(OrbState s) { return isWaiting(s) ? 0.9 : 1.0; }

void drawRightAligned(Canvas& canvas, const std::string& text, const FontRef& font, uint32_t rgb, double alpha) {
    RGBAColor color = RGBAColor::fromRGB(rgb, alpha);
    double width = keyTextWidth(canvas, text, font, color);
    stampKeyTextLine(canvas, text, std::round(109 - width), 36, 1000, font, color, alpha);
}

// The state line and what goes under it, for one phase at state alpha f.
void drawStateBlock(Canvas& canvas, const SessionKeyTextInput& in, const PhaseText& phase, const std::string& timeText,
                    double f, const FontSet& fonts, const PaletteSet& palette) {
    const OrbState s = phase.state;
    if (s == OrbState::empty) return;
    const double room = std::min(phase.stateLineRoom(timeText, fonts), 100.0);
    if (s == OrbState::streaming) {
        stampKeyTextLine(canvas, std::string(label(OrbState::streaming)), 9, 36, room, fonts.head,
                         RGBAColor::fromRGB(palette.accent(OrbState::streaming), f), f);
        if (!phase.line3.empty()) {
            drawMarqueeLine(phase.line3, canvas, fonts.mono, light, 9, 50, 100, in.alpha * f, in.now - phase.t0, 26, 0,
                            true);
        } else {
            drawStreamText(phase, canvas, fonts, palette, in.mark.has_value(), in.streamValue, in.now, f, in.streamRate);
        }
        return;
    }
    stampKeyTextLine(canvas, phase.stateLine(), 9, 36, room, fonts.head, RGBAColor::fromRGB(palette.accent(s), f), f);
    if (phase.questionOptions < 1) {
        if (!phase.line3.empty()) {
            drawMarqueeLine(phase.line3, canvas, fonts.mono, thirdLineInk(s), 9, 50, 100, f, in.now - phase.t0, 26, 0, true);
        }
    } else {
        drawQuestionDigits(canvas, phase.questionOptions, palette.accent(s), fonts, f);
    }
}

}  // namespace

uint32_t thirdLineInk(OrbState state) {
    switch (state) {
        case OrbState::starting:
        case OrbState::tool:
        case OrbState::streaming:
        case OrbState::empty:
        case OrbState::offline:
            return light;
        default:
            return dim;
    }
}

void drawSessionKeyText(Canvas& canvas, const SessionKeyTextInput& in, const FontSet& fonts, const PaletteSet& palette) {
    const double c = static_cast<double>(in.progress);
    const double e = in.alpha;
    const OrbState s = in.phase.state;
    const bool hasPrevious = in.previous.has_value();
    const OrbState p = hasPrevious ? in.previous->state : s;
    if (s == OrbState::empty && c >= 1) return;

    const double dim = hasPrevious ? dimOf(p) + (dimOf(s) - dimOf(p)) * c : dimOf(s);
    const double k = s == OrbState::empty ? 1 - c : 1;

    drawMarqueeLine(in.name, canvas, fonts.name, s == OrbState::offline ? 0xA39482 : light, 9, 20, in.isPinned ? 87 : 100,
                    e * k * dim, in.now, 45, in.nameDemoPhase, in.nameLive);

    const double m = KeyGlyph::glyphOpacity * k;
    const bool monogram = in.mark && !in.mark->isIcon();
    if (in.isRemote) {
        RectF box = RemoteGlyph::rect(in.mark);
        KeyTextRects* collector = KeyTextRects::current();
        if (collector) collector->rects.push_back(box);
        if (!collector || !collector->measuring) RemoteGlyph::draw(canvas, RGBAColor::fromRGB(light, m), box);
    }
    if (in.mark) {
        if (const KeyGlyph::Icon* icon = in.mark->iconValue()) {
            const RectF box = KeyGlyph::glyphBox;
            KeyTextRects* collector = KeyTextRects::current();
            if (collector) collector->rects.push_back(box);
            if ((!collector || !collector->measuring) && icon->width() > 0 && m > 0) {
                cairo_t* cr = canvas.cr();
                cairo_save(cr);
                cairo_translate(cr, box.x, box.y);
                cairo_scale(cr, box.width / icon->width(), box.height / icon->height());
                cairo_set_source_surface(cr, icon->image(), 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
                cairo_paint_with_alpha(cr, m);
                cairo_restore(cr);
            }
        } else if (monogram && !in.mark->monogramText()->empty() && m > 0.001) {
            stampKeyTextLine(canvas, *in.mark->monogramText(), 89, in.isRemote ? 104 : 110, 1000, fonts.glyph,
                             RGBAColor::fromRGB(light, m), m);
        }
    }

    const double clock = in.clockLive ? in.now : in.demoNow;
    auto timeTextOf = [&](const PhaseText& phase) -> std::string {
        if (phase.state == OrbState::empty || phase.state == OrbState::streaming) return "";
        return phase.fittedTimeText(clock, fonts);
    };
    const std::string t = timeTextOf(in.phase);

    if (hasPrevious && c < 0.5 && p != OrbState::empty) {
        const double q = 1 - smoothstep(2 * c);
        const std::string previousTime = timeTextOf(*in.previous);
        if (!previousTime.empty() && e * q > 0.001) {
            drawRightAligned(canvas, previousTime, in.previous->timeTextFont(fonts), 0xA39482, e * q);
        }
        drawStateBlock(canvas, in, *in.previous, previousTime, q, fonts, palette);
    }

    const double a = hasPrevious ? e * smoothstep(2 * c - 1) : e;
    if (!t.empty() && a > 0.001) {
        drawRightAligned(canvas, t, in.phase.timeTextFont(fonts), s == OrbState::offline ? offlineTime : 0xA39482, a);
    }
    const double f = hasPrevious ? smoothstep(2 * c - 1) : 1;
    drawStateBlock(canvas, in, in.phase, t, f, fonts, palette);
}

void drawPinnedMark(Canvas& canvas) {
    canvas.save();
    canvas.strokePolylines({{{100, 6}, {108, 6}},
                            {{102, 6}, {102, 11}, {100, 14}, {108, 14}, {106, 11}, {106, 6}},
                            {{104, 14}, {104, 19}}},
                           RGBAColor::fromRGB(dim, 0.8), 1.2, true, false);
    canvas.restore();
}

}  // namespace vazadar
