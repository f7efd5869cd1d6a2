#include "VazadarRender/Text/KeyFaceText.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "VazadarRender/Drawing/KeyGlyph.hpp"
#include "VazadarRender/Text/KeyTextLines.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarRender/Drawing/RemoteGlyph.hpp"

namespace vazadar {

namespace {

std::string countLabel(int64_t count) { return count <= 99 ? fmt::format("{}", count) : std::string("99+"); }

void stamp(Canvas& canvas, const std::string& text, double x, double baseline, double maxWidth, const FontRef& font,
           uint32_t rgb) {
    if (text.empty()) return;
    stampKeyTextLine(canvas, text, x, baseline, maxWidth, font, RGBAColor::fromRGB(rgb), 1);
}

}  // namespace

std::vector<HubAgentPip> hubAgentPips(const HubText& hub) {
    std::vector<HubAgentPip> pips;
    const size_t n = hub.agents.size();
    const size_t direct = n <= 4 ? n : 3;
    for (size_t i = 0; i < direct; ++i) pips.push_back({countLabel(hub.agents[i].count), hub.agents[i].ink, true});
    if (n >= 5) {
        int64_t rest = 0;
        for (size_t i = 3; i < n; ++i) rest += std::max<int64_t>(hub.agents[i].count, 0);
        pips.push_back({"+" + countLabel(rest), TextInk::secondary, false});
    }
    return pips;
}

void drawHubKeyText(const HubText& hub, Canvas& canvas, const FontSet& fonts, const PaletteSet& palette) {
    for (const HubKeyLine& line : hub.keyLines(fonts, palette)) {
        stamp(canvas, line.text, std::round(line.x), std::round(line.base), line.maxW, line.font, line.ink);
    }
    auto pips = hubAgentPips(hub);
    const double n = static_cast<double>(pips.size());
    const double h = pips.size() < 4 ? 100.0 / 3 : 100.0 / n;
    for (size_t i = 0; i < pips.size(); ++i) {
        const HubAgentPip& pip = pips[i];
        double x = 9 + h * static_cast<double>(i);
        double maxWidth = h;
        if (pip.showsDot) {
            canvas.fillEllipse(RectF{x, 82, 4, 4}, RGBAColor::fromRGB(pip.ink));
            x += 6;
            maxWidth = h - 6;
        }
        stamp(canvas, pip.label, std::round(x), 88, maxWidth, fonts.hubCount, pip.ink);
    }
}

void drawSummaryKeyText(const SummaryText& summary, Canvas& canvas, const FontSet& fonts) {
    if (summary.isRemote) RemoteGlyph::draw(canvas, RGBAColor::fromRGB(TextInk::primary, 0.8), RemoteGlyph::cornerBox);
    canvas.save();
    canvas.setShadow(3.5 * canvas.scaleA(), TextInk::shadow.withAlpha(0.85));
    canvas.strokePolylines({{{15, 10}, {10, 15}, {15, 20}}}, RGBAColor::fromRGB(TextInk::secondary), 2, true, true);
    canvas.restore();
    stamp(canvas, "back", 20, 20, 89, fonts.name, TextInk::secondary);
    stamp(canvas, summary.title, 9, 36, 100, fonts.head, summary.titleInk);
    stamp(canvas, summary.count, 9, 52, 100, fonts.monoMed, TextInk::secondary);
    if (summary.page) stamp(canvas, *summary.page, 9, 68, 100, fonts.mono, TextInk::faint);
}

void drawTopicKeyText(const TopicKeyFace& topic, Canvas& canvas, const FontSet& fonts) {
    if (topic.selected) canvas.strokeRect(RectF{3, 3, 112, 112}, RGBAColor::fromRGB(topic.color), 1.5);
    const bool globe = topic.memberCount > 0 && topic.remoteCount == topic.memberCount;
    if (globe) RemoteGlyph::draw(canvas, RGBAColor::fromRGB(topic.color), RectF{94, 16, 14, 14});
    stamp(canvas, topic.name, 9, 28, globe ? 80 : 102, fonts.name, topic.color);
    stamp(canvas, topic.countLines[0], 9, 65, 102, fonts.mono, TextInk::primary);
    stamp(canvas, topic.countLines[1], 9, 86, 102, fonts.mono, TextInk::secondary);
}

TopicKeyFace topicKeyFace(const TopicKey& key) {
    const VazadarColor& c = key.topic.definition.color;
    return TopicKeyFace{key.topic.definition.name,
                        (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | c.b,
                        key.selected,
                        key.topic.memberCount(),
                        key.topic.remote,
                        key.countLines()};
}

void drawTopicKeyText(const TopicKey& topic, Canvas& canvas, const FontSet& fonts) {
    drawTopicKeyText(topicKeyFace(topic), canvas, fonts);
}

void drawNoticeKeyText(const std::string& title, const std::optional<std::string>& detail, uint32_t ink,
                       Canvas& canvas, const FontSet& fonts) {
    stamp(canvas, title, 9, 20, 100, fonts.name, ink);
    if (!detail || detail->empty()) return;
    double columns = fonts.monoAdvance > 0 ? std::floor(100 / fonts.monoAdvance) : 1;
    long n = std::isfinite(columns) ? saturatingIntegerCast<long>(std::clamp(columns, 1.0, 1.0e6)) : 1;
    auto lines = wrapLines(*detail, n);
    for (size_t i = 0; i < lines.size() && i < 4; ++i) {
        stamp(canvas, lines[i], 9, std::round(36 + 14.0 * static_cast<double>(i)), 100, fonts.mono, TextInk::secondary);
    }
}

void drawApproveWash(Canvas& canvas, bool strong, bool outline, double size) {
    cairo_t* cr = canvas.cr();
    RGBAColor tint = RGBAColor::fromRGB(ApproveTint::ink);
    cairo_save(cr);
    cairo_set_source_rgba(cr, tint.red, tint.green, tint.blue, ApproveTint::washAlpha(strong));
    cairo_rectangle(cr, 0, 0, size, size);
    cairo_fill(cr);
    if (outline) {
        cairo_set_source_rgba(cr, tint.red, tint.green, tint.blue, ApproveTint::edgeAlpha(strong));
        cairo_set_line_width(cr, ApproveTint::edgeWidth);
        cairo_rectangle(cr, 0.5, 0.5, size - 1, size - 1);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace vazadar
