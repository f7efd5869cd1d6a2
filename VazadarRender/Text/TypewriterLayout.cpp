#include "VazadarRender/Text/TypewriterLayout.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarRender/Text/KeyTextLines.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarRender/Text/TextLines.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

TypewriterLayout TypewriterLayout::make(const PhaseText& phase, const FontSet& fonts, bool markShown,
                                        std::optional<double> quietAlpha, double now, double speed) {
    TypewriterLayout layout;
    const double A = fonts.streamAdvance;
    const double perRowValue = A > 0 ? std::floor(100.0 / A) : 1.0;
    const long perRow = std::isfinite(perRowValue) ? std::clamp(saturatingIntegerCast<long>(perRowValue), 1L, 10000L) : 1;
    const long k = phase.visibleStreamCount(now, speed);
    const long N = characterCount(phase.stream);
    const std::string visible(unicode::prefixGraphemes(phase.stream, static_cast<size_t>(k)));
    const std::vector<std::string> rows = wrapLines(visible, perRow);
    const long R = static_cast<long>(rows.size());
    const std::string& last = rows.back();
    const double before = static_cast<double>(characterCount(visible) - characterCount(last));

    double g = 0;
    if (R >= 2) g = std::clamp(1 - 2 * (now - phase.streamT0 - before / speed), 0.0, 1.0);
    if (!std::isfinite(g)) g = 0;
    const double O = g * g * (3 - 2 * g);

    double scroll = 0;
    long lastPos = R - 1;
    if (R >= 5) {
        scroll = O;
        lastPos = 3;
    }

    float U = 0;
    if (k == N) {
        float d = static_cast<float>((now - (phase.streamT0 + static_cast<double>(N) / std::max(speed, 1.0))) / 0.6);
        if (!std::isfinite(d)) d = 0;
        d = std::clamp(d, 0.0f, 1.0f);
        U = d * d * (3.0f - 2.0f * d);
    }
    const double D = static_cast<double>(std::max(lastPos - 1, 0L)) * 16.0 * static_cast<double>(U);

    const long n = std::min(R, 5L);
    const double standard = markShown ? 0.8 : 0.85;
    const bool newestInvisible = (1 - O) <= 0.001 && R > 1;
    for (long i = 0; i < n; ++i) {
        const long j = n - 1 - i;
        const std::string& text = rows[static_cast<size_t>(R - n + i)];
        double base = R >= 5 ? 52 + 16.0 * static_cast<double>(3 - j) + 16 * scroll - D
                                           : 52 + 16.0 * static_cast<double>(i) + 16 * scroll - D;
        double opacity = 1;
        if (j == 0) {
            opacity = R > 1 ? 1 - O : 1;
        } else if (R >= 5 && i == 0 && n == 5) {
            if (scroll <= 0.001) continue;
            opacity = std::max(3 * scroll - 2, 0.0);
        }
        if (base < 52) opacity *= std::max(0.0, 1 - (52 - base) / 16);
        if (j >= 1) {
            double factor = quietAlpha.value_or(standard);
            if (j == 1 && newestInvisible) factor = standard;
            opacity *= factor;
        }
        if (opacity <= 0.001) continue;
        layout.rows.push_back(Row{text, base, opacity, 9});
    }

    bool caretOff = false;
    if (k == N) {
        float reduced = static_cast<float>(std::fmod(now, 16384.0));
        if (!std::isfinite(reduced)) reduced = 0;
        float fraction = reduced - std::floor(reduced);
        caretOff = fraction >= 0.5f;
    }
    if (!caretOff) {
        double caretBase = 52 + 16.0 * static_cast<double>(lastPos) + 16 * scroll - D;
        double w = fonts.usesFixedAdvance ? A * static_cast<double>(characterCount(last))
                                          : TextLines::measuredWidth(last, fonts.stream);
        layout.caret = RectF{std::round(9 + w + 1), std::round(caretBase - 11), 8, 13};
    }
    return layout;
}

void drawStreamText(const PhaseText& phase, Canvas& canvas, const FontSet& fonts, const PaletteSet& palette,
                    bool markShown, std::optional<double> quietAlpha, double now, double alpha, double speed) {
    TypewriterLayout layout = TypewriterLayout::make(phase, fonts, markShown, quietAlpha, now, speed);
    canvas.save();
    canvas.clip(layout.clip);
    for (const auto& row : layout.rows) {
        double a = alpha * row.alpha;
        if (row.text.empty() || a <= 0.001) continue;
        stampKeyTextLine(canvas, row.text, std::round(row.x), std::round(row.base), 1000, fonts.stream,
                         RGBAColor::fromRGB(TextInk::primary, a), a);
    }
    if (layout.caret) canvas.fillRect(*layout.caret, RGBAColor::fromRGB(palette.caret, 0.9 * alpha));
    canvas.restore();
}

}  // namespace vazadar
