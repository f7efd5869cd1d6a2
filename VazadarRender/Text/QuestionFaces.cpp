#include "VazadarRender/Text/QuestionFaces.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "VazadarRender/Drawing/KeyGlyph.hpp"
#include "VazadarRender/Text/KeyTextLines.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarRender/RenderEnvironment.hpp"
#include "VazadarRender/Text/TextLines.hpp"
#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

namespace {

RGBAColor ink(uint32_t rgb, double alpha) { return RGBAColor::fromRGB(rgb, alpha); }

double applyDimming(Canvas& canvas, bool dimmed) {
    if (!dimmed) return 1;
    canvas.fillRect(RectF{0, 0, KeypadGeometry::keySize, KeypadGeometry::keySize}, ink(ApproveInk::veil, 0.6));
    return 0.35;
}

void stampRight(Canvas& canvas, const std::string& text, double baseline, const FontRef& font, RGBAColor color,
                double alpha) {
    double width = keyTextWidth(canvas, text, font, color);
    stampKeyTextLine(canvas, text, std::round(109 - width), baseline, 1000, font, color, alpha);
}

float smooth(double t) {
    float x = std::clamp(static_cast<float>(std::isnan(t) ? 0 : t), 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

}  // namespace

QuestionStripLayout questionStripLayout(const std::string& text, bool singleTile, double elapsed) {
    QuestionStripLayout layout;
    auto lines = wrapGridTexts(collapseWhitespace(text), 11);
    const size_t group = singleTile ? 1 : 3;
    for (size_t i = 0; i < lines.size(); i += group) {
        layout.rows.emplace_back(lines.begin() + static_cast<long>(i),
                                 lines.begin() + static_cast<long>(std::min(lines.size(), i + group)));
    }
    const double n = static_cast<double>(layout.rows.size());
    if (layout.rows.size() <= 5) return layout;
    const double m = (n - 4) * 2.5;
    double e = std::isfinite(elapsed) ? std::max(elapsed, 0.0) : 0.0;
    const double o = std::fmod(e, m + 0.5);
    if (o < m) {
        double s = std::min(n - 5, std::floor(o / 2.5));
        layout.scroll = s;
        if (s >= 1 && o - 2.5 * s < 0.5) layout.scroll = (s - 1) + static_cast<double>(smooth(2 * (o - 2.5 * s)));
    } else {
        layout.scroll = n - 5;
        layout.alpha = 1 - static_cast<double>(smooth(2 * (o - m)));
    }
    return layout;
}

void drawQuestionOption(Canvas& canvas, const QuestionOptionTile& tile, const FontSet& fonts, const PaletteSet& palette,
                        double now) {
    const double s = canvas.scaleA();
    const double k = applyDimming(canvas, tile.dimmed);
    const uint32_t accent = palette.accent(OrbState::question);
    const RectF badge{9, 8, 28, 28};
    const std::string number = fmt::format("{}", tile.number);
    if (!tile.readOnly) {
        double w = keyTextWidth(canvas, number, fonts.questionBadge, ink(TextInk::primary, k));
        if (tile.picked) {
            canvas.save();
            canvas.setShadow(6 * s, ink(accent, 0.6 * k));
            if (tile.multi) {
                canvas.fillRoundedRect(badge, 7, ink(accent, k));
            } else {
                canvas.fillEllipse(badge, ink(accent, k));
            }
            canvas.restore();
            stampKeyTextLineUnshadowed(canvas, number, 23 - w / 2, 28, 1000, fonts.questionBadge, ink(ApproveInk::veil, k));
            canvas.save();
            canvas.setShadow(4 * s, ink(accent, 0.7 * k));
            canvas.strokePolylines({{{91, 22}, {96, 27}, {106, 16}}}, ink(accent, k), 3, true, true);
            canvas.restore();
        } else {
            if (tile.multi) {
                canvas.strokeRoundedRect(badge, 7, ink(TextInk::secondary, 0.9 * k), 2);
            } else {
                canvas.strokeEllipse(badge, ink(TextInk::secondary, 0.9 * k), 2);
            }
            stampKeyTextLine(canvas, number, 23 - w / 2, 28, 1000, fonts.questionBadge, ink(TextInk::primary, k), k);
        }
    } else {
        stampKeyTextLine(canvas, number, 10, 31, 1000, fonts.questionBadgeRO, ink(TextInk::secondary, k), k);
    }

    auto labelLines = wrapLines(tile.label, fonts.name, 100);
    double lastBase = 56;
    if (labelLines.size() > 2) {
        drawMarqueeLine(tile.label, canvas, fonts.name, TextInk::primary, 9, 56, 100, k, now, 45, 0, true);
    } else {
        for (size_t i = 0; i < labelLines.size(); ++i) {
            if (!labelLines[i].empty()) {
                stampKeyTextLine(canvas, labelLines[i], 9, std::round(56 + 17.0 * static_cast<double>(i)), 100, fonts.name,
                                 ink(TextInk::primary, k), k);
            }
        }
        if (!labelLines.empty()) lastBase = 56 + 17.0 * static_cast<double>(labelLines.size() - 1);
    }

    if (!tile.detail.empty()) {
        double columns = fonts.monoAdvance > 0 ? std::floor(100 / fonts.monoAdvance) : 1;
        long C = std::max(1L, std::isfinite(columns) ? saturatingIntegerCast<long>(std::min(columns, 1.0e6)) : 1L);
        auto detail = wrapLines(collapseWhitespace(tile.detail), C);
        double y = lastBase + 18;
        for (size_t i = 0; i < detail.size() && y <= 110; ++i, y += 14) {
            std::string line = detail[i];
            if (i + 1 < detail.size() && y + 14 > 110) line += "\xE2\x80\xA6";
            if (!line.empty()) {
                stampKeyTextLine(canvas, line, 9, std::round(y), 100, fonts.mono, ink(TextInk::secondary, k), k);
            }
        }
    }
}

void drawQuestionStrip(Canvas& canvas, int64_t tile, const QuestionStrip& strip, const FontSet& fonts,
                       const PaletteSet& palette, double now) {
    const double k = applyDimming(canvas, strip.dimmed);
    if (tile == 0) {
        std::string header = collapseWhitespace(strip.header);
        if (!header.empty()) {
            stampKeyTextLine(canvas, header, 9, 21, 100, fonts.name, ink(palette.accent(OrbState::question), k), k);
        }
    } else if (tile == 1) {
        if (!strip.readOnly) {
            stampKeyTextLine(canvas, strip.multi ? "pick any" : "pick one", 9, 21, 1000, fonts.monoMed,
                             ink(TextInk::secondary, k), k);
        }
    } else if (strip.count > 1) {
        stampRight(canvas, fmt::format("{} of {}", strip.index + 1, strip.count), 21, fonts.monoMed,
                   ink(TextInk::secondary, k), k);
    }
    QuestionStripLayout layout = questionStripLayout(strip.text, strip.singleTile, now - strip.since);
    canvas.save();
    canvas.clip(RectF{0, 25, KeypadGeometry::keySize, KeypadGeometry::keySize - 25});
    for (size_t i = 0; i < layout.rows.size(); ++i) {
        const auto& row = layout.rows[i];
        if (tile < 0 || static_cast<size_t>(tile) >= row.size()) continue;
        double y = 38 + 17 * (static_cast<double>(i) - layout.scroll);
        double f = layout.alpha;
        if (y < 38) f *= std::max(0.0, 1 - (38 - y) / 17);
        if (y > 106) f *= std::max(0.0, 1 - (y - 106) / 17);
        const std::string& entry = row[static_cast<size_t>(tile)];
        if (f > 0.001 && k * f > 0.001 && !entry.empty()) {
            stampKeyTextLine(canvas, entry, 9, std::round(y), 1000, fonts.focusStream, ink(TextInk::primary, k * f), k * f);
        }
    }
    canvas.restore();
}

void drawQuestionOther(Canvas& canvas, bool readOnly, bool dimmed, const FontSet& fonts) {
    const double k = applyDimming(canvas, dimmed);
    stampKeyTextLine(canvas, "Other", 9, 20, 1000, fonts.name, ink(TextInk::primary, k), k);
    if (readOnly) return;
    stampRight(canvas, "tap", 20, fonts.monoMed, ink(TextInk::secondary, k), k);
    auto lines = wrapLines("Answer on computer", fonts.monoMed, 100);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        stampKeyTextLine(canvas, lines[i], 9, std::round(38 + 14.0 * static_cast<double>(i)), 100, fonts.monoMed,
                         ink(TextInk::secondary, k), k);
    }
}

void drawQuestionSend(Canvas& canvas, const QuestionSendState& state, const FontSet& fonts) {
    const double s = canvas.scaleA();
    auto bottom = wrapLines(state.bottomLine, fonts.mono, 100);
    const double n = static_cast<double>(bottom.size());
    const double c = bottom.size() >= 2 ? 61 : 66;
    auto notes = [&](const std::string& note) {
        auto lines = wrapLines(note, fonts.monoMed, 100);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            stampKeyTextLine(canvas, lines[i], 9, std::round(38 + 14.0 * static_cast<double>(i)), 100, fonts.monoMed,
                             ink(TextInk::secondary, 1), 1);
        }
    };
    const std::vector<PointF> check{{49, c + 1}, {56, c + 8}, {70, c - 7}};
    canvas.save();
    switch (state.mode) {
        case QuestionSendMode::send:
        case QuestionSendMode::next: {
            const bool send = state.mode == QuestionSendMode::send;
            const double k = state.enabled ? 1 : 0.35;
            stampKeyTextLine(canvas, send ? "Send" : "Next", 9, 20, 1000, fonts.name, ink(TextInk::primary, k), k);
            stampRight(canvas, send ? "hold" : "tap", 20, fonts.monoMed, ink(TextInk::secondary, k), k);
            canvas.strokeEllipse(RectF{35, c - 24, 48, 48}, ink(send ? ApproveInk::allow : TextInk::primary, 0.3 * k), 2);
            if (send) {
                canvas.setShadow(4 * s, ink(ApproveInk::allow, 0.7 * k));
                if (state.enabled && state.holdProgress > 0) {
                    canvas.strokePolylines({holdArcPoints(59, c, state.holdProgress)}, ink(ApproveInk::allow, 1), 4, true,
                                           true);
                }
                canvas.strokePolylines({check}, ink(ApproveInk::allow, k), 4, true, true);
            } else {
                canvas.setShadow(4 * s, ink(TextInk::primary, 0.5 * k));
                canvas.strokePolylines({{{54, c - 10}, {64, c}, {54, c + 10}}}, ink(TextInk::primary, k), 4, true, true);
            }
            canvas.clearShadow();
            for (size_t j = 0; j < bottom.size(); ++j) {
                if (bottom[j].empty()) continue;
                double base = std::round(110 - 14 * (n - 1 - static_cast<double>(j)));
                stampKeyTextLine(canvas, bottom[j], 9, base, 100, fonts.mono, ink(TextInk::secondary, k), k);
            }
            break;
        }
        case QuestionSendMode::sent:
            stampKeyTextLine(canvas, "Sent", 9, 20, 1000, fonts.name, ink(TextInk::primary, 1), 1);
            canvas.setShadow(6 * s, ink(ApproveInk::allow, 0.6));
            canvas.fillEllipse(RectF{33, c - 26, 52, 52}, ink(ApproveInk::allow, 1));
            canvas.clearShadow();
            canvas.strokePolylines({check}, ink(ApproveInk::veil, 1), 5, true, true);
            break;
        case QuestionSendMode::answered:
        case QuestionSendMode::closed:
        case QuestionSendMode::notSent: {
            const char* title = state.mode == QuestionSendMode::answered ? "Answered"
                                : state.mode == QuestionSendMode::closed ? "Closed"
                                                                         : "Not sent";
            stampKeyTextLine(canvas, title, 9, 20, 1000, fonts.name, ink(TextInk::primary, 1), 1);
            notes(state.mode == QuestionSendMode::answered ? "on computer" : "Answer on computer");
            break;
        }
        case QuestionSendMode::answerOnMac:
            stampRight(canvas, "tap", 20, fonts.monoMed, ink(TextInk::secondary, 1), 1);
            notes("Answer on computer");
            break;
        case QuestionSendMode::hidden: {
            auto lines = wrapLines(state.bottomLine, fonts.monoMed, 100);
            for (size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].empty()) continue;
                stampKeyTextLine(canvas, lines[i], 9, std::round(20 + 17.0 * static_cast<double>(i)), 100, fonts.monoMed,
                                 ink(TextInk::secondary, 1), 1);
            }
            break;
        }
    }
    canvas.restore();
}

void drawQuestionDigits(Canvas& canvas, int64_t count, uint32_t digitInk, const FontSet& fonts, double alpha) {
    const int64_t shown = std::clamp<int64_t>(count, 0, 4);
    for (int64_t i = 0; i < shown; ++i) {
        std::string text = fmt::format("{}", i + 1);
        double w = TextLines::measuredWidth(text, fonts.questionDigit);
        if (alpha > 0.001) {
            stampKeyTextLine(canvas, text, 16.5 + 19.0 * static_cast<double>(i) - w / 2, 50, 1000, fonts.questionDigit,
                             ink(digitInk, alpha), alpha);
        }
    }
    if (count <= 3 && alpha > 0.001) stampRight(canvas, "hold", 50, fonts.mono, ink(TextInk::secondary, alpha), alpha);
}

}  // namespace vazadar
