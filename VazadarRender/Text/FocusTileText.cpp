#include "VazadarRender/Text/FocusTileText.hpp"

#include <fmt/format.h>

#include <cmath>

#include "VazadarRender/Drawing/KeyGlyph.hpp"
#include "VazadarRender/Text/KeyTextLines.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarRender/Text/QuestionFaces.hpp"
#include "VazadarRender/Drawing/RemoteGlyph.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

namespace {

void hashFeedback(Hasher& h, const std::optional<ApprovalFeedback>& feedback) {
    if (feedback) {
        h.combineWord(1);
        h.combine(toString(*feedback));
    } else {
        h.combineWord(0);
    }
}

RGBAColor ink(uint32_t rgb, double alpha) { return RGBAColor::fromRGB(rgb, alpha); }

}  // namespace

bool isAgentCountLine(std::string_view text) {
    std::u32string points = unicode::decodeUTF8(text);
    size_t i = 0;
    constexpr int8_t decimalDigit = 9;  // Nd
    while (i < points.size() && unicode::generalCategory(points[i]) == decimalDigit) ++i;
    if (i == 0) return false;
    std::u32string rest = points.substr(i);
    return rest == U" agent" || rest == U" agents";
}

std::optional<FocusTileText::Wash> FocusTileText::approveWash() const {
    if (std::holds_alternative<ApproveAllow>(value)) return Wash::strong;
    if (auto send = std::get_if<QuestionSend>(&value)) {
        if (send->state.mode == QuestionSendMode::send) return send->state.enabled ? Wash::strong : Wash::faint;
    }
    return std::nullopt;
}

void hashInto(Hasher& h, const FocusTileText& text) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, FocusTileText::None>) {
                h.combineWord(0);
            } else if constexpr (std::is_same_v<T, FocusTileText::Title>) {
                h.combineWord(1);
                h.combineAll(v.name, v.model, v.isRemote);
            } else if constexpr (std::is_same_v<T, FocusTileText::Status>) {
                h.combineWord(2);
                h.combine(v.phase);
            } else if constexpr (std::is_same_v<T, FocusTileText::Transcript>) {
                h.combineWord(3);
                h.combine(v.tile);
            } else if constexpr (std::is_same_v<T, FocusTileText::Agents>) {
                h.combineWord(4);
                h.combine(v.count);
            } else if constexpr (std::is_same_v<T, FocusTileText::ApproveDeny>) {
                h.combineWord(5);
                hashFeedback(h, v.feedback);
            } else if constexpr (std::is_same_v<T, FocusTileText::ApproveAllow>) {
                h.combineWord(6);
                h.combine(v.progress);
                hashFeedback(h, v.feedback);
                h.combine(v.tool);
            } else if constexpr (std::is_same_v<T, FocusTileText::QuestionOption>) {
                h.combineWord(7);
                h.combine(v.tile);
            } else if constexpr (std::is_same_v<T, FocusTileText::QuestionStripTile>) {
                h.combineWord(8);
                h.combineAll(v.tile, v.strip);
            } else if constexpr (std::is_same_v<T, FocusTileText::QuestionOther>) {
                h.combineWord(9);
                h.combineAll(v.readOnly, v.dimmed);
            } else if constexpr (std::is_same_v<T, FocusTileText::QuestionSend>) {
                h.combineWord(10);
                h.combine(v.state);
            }
        },
        text.value);
}

void drawFocusTileText(const FocusTileText& text, Canvas& canvas, const FontSet& fonts, const PaletteSet& palette,
                       std::optional<double> frozenAt, double now, double alpha) {
    const double s = canvas.scaleA();
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, FocusTileText::Title>) {
                if (v.isRemote) RemoteGlyph::draw(canvas, ink(TextInk::primary, 0.8), RemoteGlyph::cornerBox);
                auto lines = wrapLines(v.name, fonts.focusName, 100);
                if (lines.size() > 4) {
                    lines.resize(4);
                    lines[3] += "\xE2\x80\xA6";
                }
                if (alpha > 0.001) {
                    for (size_t i = 0; i < lines.size(); ++i) {
                        if (lines[i].empty()) continue;
                        stampKeyTextLine(canvas, lines[i], 9, std::round(26 + 21.0 * static_cast<double>(i)), 100,
                                         fonts.focusName, ink(TextInk::primary, alpha), alpha);
                    }
                }
                if (!v.model.empty() && alpha > 0.001) {
                    double maxWidth = v.isRemote ? KeyGlyph::glyphBox.minX() - KeyGlyph::glyphMargin() - 9 : 100;
                    stampKeyTextLine(canvas, v.model, 9, 108, maxWidth, fonts.mono, ink(TextInk::secondary, alpha), alpha);
                }
            } else if constexpr (std::is_same_v<T, FocusTileText::Status>) {
                const PhaseText& p = v.phase;
                drawMarqueeLine(p.stateLine(), canvas, fonts.focusHead, palette.accent(p.state), 9, 30, 100, 1,
                                now - p.t0, 40, 0, true);
                std::string timer = p.relativeTimeText(frozenAt.value_or(now));
                if (!timer.empty()) {
                    stampKeyTextLine(canvas, timer, 9, 60, 100, fonts.focusTimer, ink(TextInk::secondary, 1), 1);
                }
                if (p.state != OrbState::streaming && !p.line3.empty() && !isAgentCountLine(p.line3)) {
                    drawMarqueeLine(p.line3, canvas, fonts.mono, TextInk::primary, 9, 88, 100, 1, now - p.t0, 26, 0, true);
                }
            } else if constexpr (std::is_same_v<T, FocusTileText::Transcript>) {
                const FocusRowsLayout::Tile& t = v.tile;
                canvas.save();
                if (t.bottomRow) canvas.clip(RectF{0, 0, KeypadGeometry::keySize, 47});
                for (const auto& line : t.lines) {
                    double a = line.alpha;
                    if (t.dimOlder && !line.newest) a *= 0.85;
                    if (line.text.empty() || a <= 0.001) continue;
                    stampKeyTextLine(canvas, line.text, 9, std::round(line.base), 1000, fonts.focusStream,
                                     ink(TextInk::primary, a), a);
                }
                if (t.caretX) canvas.fillRect(RectF{*t.caretX, t.caretY, 8, 14}, ink(palette.caret, 0.9 * t.caretAlpha));
                canvas.restore();
            } else if constexpr (std::is_same_v<T, FocusTileText::Agents>) {
                const int64_t c = v.count;
                double W = stampKeyTextLine(canvas, fmt::format("{}", c), 9, 58, 1000, fonts.hubBig,
                                            ink(TextInk::primary, 1), 1);
                stampKeyTextLine(canvas, c == 1 ? "agent" : "agents", std::round(W + 9 + 6), 58, 1000, fonts.hubSmall,
                                 ink(TextInk::secondary, 1), 1);
                if (c > 0) {
                    float tau = static_cast<float>(std::fmod(now, 16384.0));
                    if (!std::isfinite(tau)) tau = 0;
                    for (int64_t i = 0; i < std::min<int64_t>(c, 8); ++i) {
                        double level =
                            (std::sin(2 * M_PI * (static_cast<double>(tau) / 2.4 + 0.37 * static_cast<double>(i))) * 0.5 +
                             0.5) * 0.45 + 0.55;
                        canvas.save();
                        canvas.setShadow(5 * s, ink(palette.caret, 0.8 * level));
                        canvas.fillEllipse(RectF{10 + 12.0 * static_cast<double>(i), 85, 6, 6}, ink(palette.caret, level));
                        canvas.restore();
                    }
                }
                if (c >= 9) stampKeyTextLine(canvas, "+", 109, 92, 1000, fonts.hubSmall, ink(TextInk::secondary, 1), 1);
            } else if constexpr (std::is_same_v<T, FocusTileText::ApproveDeny>) {
                drawApproveTile(canvas, false, v.feedback, "", fonts, palette, 0);
            } else if constexpr (std::is_same_v<T, FocusTileText::ApproveAllow>) {
                drawApproveTile(canvas, true, v.feedback, v.tool, fonts, palette, v.progress);
            } else if constexpr (std::is_same_v<T, FocusTileText::QuestionOption>) {
                drawQuestionOption(canvas, v.tile, fonts, palette, now);
            } else if constexpr (std::is_same_v<T, FocusTileText::QuestionStripTile>) {
                drawQuestionStrip(canvas, v.tile, v.strip, fonts, palette, now);
            } else if constexpr (std::is_same_v<T, FocusTileText::QuestionOther>) {
                drawQuestionOther(canvas, v.readOnly, v.dimmed, fonts);
            } else if constexpr (std::is_same_v<T, FocusTileText::QuestionSend>) {
                drawQuestionSend(canvas, v.state, fonts);
            }
        },
        text.value);
}

}  // namespace vazadar
