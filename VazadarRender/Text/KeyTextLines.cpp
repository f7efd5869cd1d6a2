#include "VazadarRender/Text/KeyTextLines.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarRender/Text/KeyTextRects.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarRender/Text/TextLines.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

std::vector<std::string_view> splitAtSpaces(std::string_view text, bool keepEmpty) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t space = text.find(' ', start);
        std::string_view piece = text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
        if (keepEmpty || !piece.empty()) pieces.push_back(piece);
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    return pieces;
}

std::string joinClusters(const std::vector<std::string_view>& clusters, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < clusters.size(); ++i) out.append(clusters[i]);
    return out;
}

bool inSet(std::string_view cluster, std::string_view set) {
    return cluster.size() == 1 && set.find(cluster[0]) != std::string_view::npos;
}

constexpr std::string_view breakAfter = "/-_.:,=";
constexpr std::string_view hanging = ".,:;!?)]}";

}  // namespace

long characterCount(std::string_view text) { return static_cast<long>(unicode::graphemeCount(text)); }

std::pair<double, double> marqueeOffsets(double x, double elapsed, double speed, double textWidth, double gapWidth) {
    double period = textWidth + gapWidth;
    double offset = 0;
    if (std::isfinite(elapsed)) {
        offset = std::fmod(speed * std::max(elapsed, 0.0), period);
        if (!std::isfinite(offset)) offset = 0;
    }
    return {x - offset, x - offset + period};
}

std::pair<double, double> demoMarqueeOffsets(double x, double phase, double speed, double textWidth, double gapWidth) {
    double period = textWidth + gapWidth;
    double loopsValue = std::round(speed * 60.0 / period);
    long loops = std::isfinite(loopsValue) ? std::max(1L, saturatingIntegerCast<long>(std::clamp(loopsValue, 1.0, 1.0e9))) : 1;
    double offset = std::fmod(period * phase * static_cast<double>(loops) / 60.0, period);
    if (!std::isfinite(offset)) offset = 0;
    return {x - offset, x - offset + period};
}

void drawMarqueeLine(std::string_view text, Canvas& canvas, const FontRef& font, uint32_t ink, double x,
                     double baseline, double maxWidth, double alpha, double elapsed, double speed, double demoPhase,
                     bool live) {
    const double textWidth = TextLines::measuredWidth(text, font);
    const double gapWidth = TextLines::measuredWidth(marqueeSeparator, font);
    if (textWidth > maxWidth && alpha > 0.001) {
        RectF box{x, baseline - 14, maxWidth, 19};
        if (KeyTextRects* collector = KeyTextRects::current()) {
            collector->rects.push_back(box);
            if (collector->measuring) return;
        }
        canvas.save();
        canvas.clip(box);
        canvas.beginTransparencyLayer();
        auto [p0, p1] = live ? marqueeOffsets(x, elapsed, speed, textWidth, gapWidth)
                             : demoMarqueeOffsets(x, demoPhase, speed, textWidth, gapWidth);
        for (double p : {p0, p1}) {
            if (p < box.maxX() && p + textWidth > box.minX()) {
                stampKeyTextLine(canvas, text, p, baseline, 1000, font, RGBAColor::fromRGB(ink, alpha), alpha);
            }
            double g = p + textWidth;
            if (g < box.maxX() && g + gapWidth > box.minX() && 0.6 * alpha > 0.001) {
                stampKeyTextLine(canvas, marqueeSeparator, g, baseline, 1000, font, RGBAColor::fromRGB(ink, 0.6 * alpha),
                                 0.6 * alpha);
            }
        }
        cairo_t* cr = canvas.cr();
        cairo_pattern_t* fade = cairo_pattern_create_linear(box.minX(), box.midY(), box.maxX(), box.midY());
        double edge = std::clamp(8.0 / maxWidth, 0.0, 0.5);
        cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(fade, edge, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(fade, 1 - edge, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source(cr, fade);
        cairo_rectangle(cr, box.x, box.y, box.width, box.height);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_pattern_destroy(fade);
        canvas.endTransparencyLayer();
        canvas.restore();
        return;
    }
    if (!text.empty() && alpha > 0.001) {
        stampKeyTextLine(canvas, text, std::round(x), std::round(baseline), maxWidth, font,
                         RGBAColor::fromRGB(ink, alpha), alpha);
    }
}

std::vector<std::string> wrapLines(std::string_view text, const FontRef& font, double maxWidth) {
    std::vector<std::string> lines;
    std::string current;
    auto width = [&](std::string_view s) { return TextLines::measuredWidth(s, font); };
    for (std::string_view piece : splitAtSpaces(text, false)) {
        std::string word(piece);
        while (width(word) > maxWidth && characterCount(word) >= 2) {
            if (!current.empty()) {
                lines.push_back(current);
                current.clear();
            }
            auto clusters = unicode::graphemeClusters(word);
            size_t take = 1;
            for (size_t n = clusters.size(); n >= 1; --n) {
                if (width(joinClusters(clusters, 0, n)) <= maxWidth) {
                    take = n;
                    break;
                }
            }
            lines.push_back(joinClusters(clusters, 0, take));
            word = joinClusters(clusters, take, clusters.size());
            if (word.empty()) break;
        }
        if (word.empty()) continue;
        std::string candidate = current.empty() ? word : current + " " + word;
        if (width(candidate) <= maxWidth) {
            current = std::move(candidate);
        } else {
            if (!current.empty()) lines.push_back(current);
            current = word;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

std::vector<std::string> wrapLines(std::string_view text, long maxCharacters) {
    const size_t n = static_cast<size_t>(std::max(maxCharacters, 1L));
    std::vector<std::string> lines;
    std::optional<std::string> current;
    size_t currentLength = 0;
    for (std::string_view piece : splitAtSpaces(text, true)) {
        auto clusters = unicode::graphemeClusters(piece);
        std::string word(piece);
        size_t length = clusters.size();
        if (length > n) {
            if (current && !current->empty()) lines.push_back(*current);
            current.reset();
            size_t start = 0;
            while (length - start > n) {
                lines.push_back(joinClusters(clusters, start, start + n));
                start += n;
            }
            word = joinClusters(clusters, start, clusters.size());
            length -= start;
        }
        if (current) {
            if (currentLength + 1 + length > n) {
                lines.push_back(*current);
                current = word;
                currentLength = length;
            } else {
                current->append(" ").append(word);
                currentLength += 1 + length;
            }
        } else {
            current = word;
            currentLength = length;
        }
    }
    lines.push_back(current.value_or(std::string()));
    return lines;
}

std::vector<GridLine> wrapGridLines(std::string_view text, long columns) {
    const size_t n = static_cast<size_t>(std::max(columns, 1L));
    const size_t half = (n + 1) / 2;
    std::vector<GridLine> lines;
    std::vector<std::string_view> current;  // clusters of the current line
    long currentStart = 0;
    auto fits = [&](const std::vector<std::string_view>& clusters) {
        return clusters.size() <= n || (clusters.size() == n + 1 && inSet(clusters.back(), hanging));
    };
    auto emit = [&](const std::vector<std::string_view>& clusters, long offset) {
        lines.push_back(GridLine{joinClusters(clusters, 0, clusters.size()), offset});
    };
    long offset = 0;
    for (std::string_view piece : splitAtSpaces(text, true)) {
        std::vector<std::string_view> rest = unicode::graphemeClusters(piece);
        const long length = static_cast<long>(rest.size());
        long restOffset = offset;
        while (!fits(rest)) {
            if (!current.empty()) {
                emit(current, currentStart);
                current.clear();
            }
            size_t k = 0;
            for (size_t i = std::min(n, rest.size()); i >= 1; --i) {
                if (inSet(rest[i - 1], breakAfter)) {
                    k = i;
                    break;
                }
            }
            size_t take = (k != 0 && k >= half) ? k : n;
            std::vector<std::string_view> head(rest.begin(), rest.begin() + static_cast<long>(take));
            emit(head, restOffset);
            restOffset += static_cast<long>(take);
            rest.erase(rest.begin(), rest.begin() + static_cast<long>(take));
        }
        if (current.empty()) {
            current = rest;
            currentStart = restOffset;
        } else {
            std::vector<std::string_view> candidate = current;
            candidate.push_back(" ");
            candidate.insert(candidate.end(), rest.begin(), rest.end());
            if (fits(candidate)) {
                current = std::move(candidate);
            } else {
                emit(current, currentStart);
                current = rest;
                currentStart = restOffset;
            }
        }
        offset += length + 1;
    }
    emit(current, currentStart);
    return lines;
}

std::vector<std::string> wrapGridTexts(std::string_view text, long columns) {
    std::vector<std::string> texts;
    for (auto& line : wrapGridLines(text, columns)) texts.push_back(std::move(line.text));
    return texts;
}

}  // namespace vazadar
