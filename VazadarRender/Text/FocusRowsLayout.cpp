#include "VazadarRender/Text/FocusRowsLayout.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarContracts/Session/ApprovalRequestText.hpp"
#include "VazadarRender/Text/KeyTextLines.hpp"
#include "VazadarRender/Keys/KeyJob.hpp"
#include "VazadarRender/RenderEnvironment.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

namespace {

constexpr float sixTenths = 0.6f;

double s01(double u) {
    u = std::min(std::max(u, 0.0), 1.0);
    return u * u * (3 - 2 * u);
}
float s01f(float u) {
    u = std::min(std::max(u, 0.0f), 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

std::string firstCharacters(const std::string& text, long count) {
    if (count <= 0) return "";
    auto clusters = unicode::graphemeClusters(text);
    if (static_cast<long>(clusters.size()) <= count) return text;
    size_t bytes = 0;
    for (long i = 0; i < count; ++i) bytes += clusters[static_cast<size_t>(i)].size();
    return text.substr(0, bytes);
}

std::vector<GridLine> piecesOf(const std::string& text) { return wrapGridLines(text, 11); }

// Where the newest visual line begins, in characters, for the first `revealed` characters.
long newestLineStart(const std::string& stream, const std::vector<GridLine>& pieces, long revealed) {
    long n = static_cast<long>(pieces.size());
    long j = ((n + 2) / 3) * 3 - 6;
    if (j < 0 || j >= n) return revealed;
    long f = pieces[static_cast<size_t>(j)].offset;
    auto clusters = unicode::graphemeClusters(stream);
    std::string tail;
    for (long c = f; c < revealed && c < static_cast<long>(clusters.size()); ++c) {
        tail += std::string(clusters[static_cast<size_t>(c)]);
        if (wrapGridLines(tail, 11).size() > 3) return f + (c - f + 1);
    }
    return revealed;
}

double scrollAt(const PhaseText& p, const std::vector<GridLine>& pieces, long revealed, double t, double speed) {
    if (pieces.size() < 4) return 0;
    long start = newestLineStart(p.stream, pieces, revealed);
    double x = t - p.streamT0 - static_cast<double>(start) / speed;
    return s01(1 - 2 * x);
}

}  // namespace

FocusRowsLayout FocusRowsLayout::build(const std::vector<GridLine>& pieces, bool bottomRow, bool caret,
                                       const std::optional<std::vector<int64_t>>& fade, double a, double b, double c) {
    FocusRowsLayout out;
    for (int t = 0; t < 6; ++t) {
        Tile tile;
        tile.bottomRow = t >= 3;
        out.tiles.push_back(tile);
    }
    const int64_t n = static_cast<int64_t>(pieces.size());
    if (n == 0) return out;
    if (n <= 3 && std::all_of(pieces.begin(), pieces.end(), [](const GridLine& g) { return g.text.empty(); })) {
        out.visualLines = 1;
        return out;
    }
    const int64_t L = (n + 2) / 3;
    double newestW = 0;
    double newestAlpha[2] = {0, 0};
    for (int64_t v = std::max<int64_t>(0, L - 9); v < L; ++v) {
        int64_t r = L - 1 - v;
        double p8 = L > 8 ? a + 7 - static_cast<double>(r) : static_cast<double>(v);
        double p6 = L > 6 ? a + 5 - static_cast<double>(r) : static_cast<double>(v);
        double w = p8 + b * (p6 - p8);
        auto opacity = [](double y, double bottom) {
            double alpha = 1;
            if (y < 21) alpha = std::max(0.0, 1 - (21 - y) / 17);
            if (y > bottom) alpha *= std::max(0.0, 1 - (y - bottom) / 17);
            return alpha;
        };
        for (int row = 0; row < (bottomRow ? 2 : 1); ++row) {
            double y = row == 0 ? 17 * w + 21 : 17 * (w - 6) + 21;
            double alpha = opacity(y, row == 0 ? 106 : 38);
            if (r == 0 && L >= 2) alpha = std::min(alpha, 1 - a);
            bool fades = !fade || std::find(fade->begin(), fade->end(), v) != fade->end();
            if (row == 0 && a > 0 && w < 0 && fades) alpha = std::min(alpha, std::max(3 * a - 2, 0.0));
            if (r == 0) {
                newestW = w;
                newestAlpha[row] = alpha;
            }
            if (alpha > 0.001) {
                for (int k = 0; k < 3; ++k) {
                    int64_t idx = 3 * v + k;
                    if (idx >= n || pieces[static_cast<size_t>(idx)].text.empty()) continue;
                    out.tiles[static_cast<size_t>(row * 3 + k)].lines.push_back(
                        Line{pieces[static_cast<size_t>(idx)].text, row == 0 ? y : y, alpha, r == 0});
                }
            }
        }
    }
    if (caret) {
        int G = (bottomRow && newestW > 5.5) ? 1 : 0;
        int64_t inLine = n - 3 * (L - 1);
        int64_t tileIndex = 3 * G + inLine - 1;
        double y = G == 1 ? 17 * (newestW - 6) + 21 : 17 * newestW + 21;
        double alpha = newestAlpha[G];
        long m = characterCount(pieces.back().text);
        if (alpha > 0.001) {
            double x = std::round(c * static_cast<double>(m) + 9 + 1);
            if (x + 8 <= KeypadGeometry::keySize && tileIndex >= 0 && tileIndex < 6) {
                Tile& tile = out.tiles[static_cast<size_t>(tileIndex)];
                tile.caretX = x;
                tile.caretY = std::round(y - 12);
                tile.caretAlpha = alpha;
            }
        }
    }
    out.visualLines = L;
    return out;
}

float FocusRowsLayout::bandProgress(const PhaseText& p, double t, double speed) {
    long N = p.visibleStreamCount(t, speed);
    auto pieces = piecesOf(firstCharacters(p.stream, N));
    if (pieces.size() < 16) return 0;
    long f = pieces[12].offset;
    auto clusters = unicode::graphemeClusters(p.stream);
    long pos = N;
    std::string tail;
    for (long c = f; c < N && c < static_cast<long>(clusters.size()); ++c) {
        tail += std::string(clusters[static_cast<size_t>(c)]);
        if (wrapGridLines(tail, 11).size() > 3) {
            pos = f + (c - f + 1);
            break;
        }
    }
    return s01f(2.0f * static_cast<float>(t - (p.streamT0 + static_cast<double>(pos) / speed)));
}

FocusRowsLayout FocusRowsLayout::make(const SessionSnapshot& session, const KeyMemory& memory, bool bottomRow,
                                      double now, double speed, double row3Since, double c) {
    speed = std::max(speed, 1.0);
    if (session.pendingApproval) {
        std::string text = collapseWhitespace(ApprovalRequestText::fromApproval(*session.pendingApproval).displayText());
        auto pieces = piecesOf(text);
        size_t keep = bottomRow ? 24 : 18;
        if (pieces.size() > keep) pieces.erase(pieces.begin(), pieces.end() - static_cast<long>(keep));
        FocusRowsLayout out = build(pieces, bottomRow, false, std::nullopt, 0, bottomRow ? 0 : 1, c);
        out.band = (bottomRow && out.visualLines > 6) ? 1.0f : 0.0f;
        out.settled = true;
        return out;
    }
    const PhaseText& cur = memory.cur;
    if (cur.state == OrbState::streaming) {
        long N = cur.visibleStreamCount(now, speed);
        auto pieces = piecesOf(firstCharacters(cur.stream, N));
        double a = scrollAt(cur, pieces, N, now, speed);
        double g = bottomRow ? 1 - static_cast<double>(s01f(static_cast<float>(now - row3Since) / sixTenths)) : 1.0;
        double wrapped = now - std::floor(now / 16384.0) * 16384.0;
        float frac = static_cast<float>(wrapped) - std::floor(static_cast<float>(wrapped));
        bool caret = N < characterCount(cur.stream) || frac < 0.5f;
        FocusRowsLayout out = build(pieces, bottomRow, caret, std::nullopt, a, g, c);
        out.band = bottomRow ? bandProgress(cur, now, speed) * static_cast<float>(1 - g) : 0.0f;
        out.settled = false;
        return out;
    }
    auto finalPieces = piecesOf(collapseWhitespace(session.messageText.value_or("")));
    auto finalLayout = [&] {
        FocusRowsLayout out = build(finalPieces, bottomRow, false, std::nullopt, 0, 1, c);
        out.band = 0;
        out.settled = true;
        return out;
    };
    std::optional<PhaseText> held = memory.focusHeldText ? memory.focusHeldText
                                    : memory.heldText   ? memory.heldText
                                                        : memory.prev;
    if (!held || held->state != OrbState::streaming) return finalLayout();
    double stop = memory.focusStoppedAt.value_or(cur.t0);
    long N = held->visibleStreamCount(stop, speed);
    auto Q = piecesOf(firstCharacters(held->stream, N));
    const int64_t n = static_cast<int64_t>(Q.size());
    const int64_t L = (n + 2) / 3;
    double w0 = (!memory.focusRow3AtStop || *memory.focusRow3AtStop)
                    ? 1 - static_cast<double>(s01f(static_cast<float>(stop - row3Since) / sixTenths))
                    : 1.0;
    double v = scrollAt(*held, Q, N, stop, speed);
    std::vector<int64_t> fadeLines;
    for (int64_t j = 0; j < L; ++j) {
        int64_t r = L - 1 - j;
        double p8 = L > 8 ? v + 7 - static_cast<double>(r) : static_cast<double>(j);
        double p6 = L > 6 ? v + 5 - static_cast<double>(r) : static_cast<double>(j);
        if (p8 + w0 * (p6 - p8) < 0) fadeLines.push_back(j);
    }
    double q = s01f(static_cast<float>(now - stop) / sixTenths);
    double w = w0 + (1 - w0) * q;
    FocusRowsLayout heldLayout = build(Q, bottomRow, false, fadeLines, (1 - q) * v, w, c);
    heldLayout.band = bottomRow ? FocusRowsLayout::bandProgress(*held, stop, speed) * static_cast<float>(1 - w) : 0.0f;
    heldLayout.settled = false;
    if (q < 1) return heldLayout;
    double u = now - stop - static_cast<double>(sixTenths);
    if (s01f(static_cast<float>(u) / sixTenths) >= 1.0f) return finalLayout();
    if (Q == finalPieces) return heldLayout;
    FocusRowsLayout T = build(finalPieces, bottomRow, false, std::nullopt, 0, 1, c);
    double out = 1 - s01f(2.0f * static_cast<float>(u) / sixTenths);
    double in = s01f(2.0f * static_cast<float>(u - 0.3) / sixTenths);
    FocusRowsLayout mixed = heldLayout;
    for (size_t i = 0; i < mixed.tiles.size(); ++i) {
        const auto& oldLines = heldLayout.tiles[i].lines;
        const auto& newLines = T.tiles[i].lines;
        auto same = [](const Line& x, const Line& y) { return x.text == y.text && x.base == y.base; };
        std::vector<Line> lines;
        for (const Line& l : oldLines) {
            bool kept = std::any_of(newLines.begin(), newLines.end(), [&](const Line& nl) { return same(l, nl); });
            Line copy = l;
            if (!kept) copy.alpha = l.alpha * out;
            if (copy.alpha > 0.001) lines.push_back(copy);
        }
        for (const Line& l : newLines) {
            bool known = std::any_of(oldLines.begin(), oldLines.end(), [&](const Line& ol) { return same(l, ol); });
            if (known) continue;
            Line copy = l;
            copy.alpha = l.alpha * in;
            if (copy.alpha > 0.001) lines.push_back(copy);
        }
        mixed.tiles[i].lines = std::move(lines);
    }
    mixed.settled = false;
    return mixed;
}

}  // namespace vazadar
