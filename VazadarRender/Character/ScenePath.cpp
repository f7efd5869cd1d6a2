#include "VazadarRender/Character/ScenePath.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace vazadar {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ScenePath::addTo(cairo_t* cr) const {
    for (const auto& s : steps) {
        switch (s.op) {
        case Op::move: cairo_move_to(cr, s.v[0], s.v[1]); break;
        case Op::line: cairo_line_to(cr, s.v[0], s.v[1]); break;
        case Op::curve: cairo_curve_to(cr, s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5]); break;
        case Op::close: cairo_close_path(cr); break;
        }
    }
}

SceneRect ScenePath::bounds() const {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto add = [&](double x, double y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    };
    double cx = 0, cy = 0;
    for (const auto& s : steps) {
        if (s.op == Op::move || s.op == Op::line) {
            cx = s.v[0], cy = s.v[1];
            add(cx, cy);
        } else if (s.op == Op::curve) {
            // The curve itself, not its control points: sampled finely.
            for (int i = 1; i <= 32; ++i) {
                double t = i / 32.0, u = 1 - t;
                add(u * u * u * cx + 3 * u * u * t * s.v[0] + 3 * u * t * t * s.v[2] + t * t * t * s.v[4],
                    u * u * u * cy + 3 * u * u * t * s.v[1] + 3 * u * t * t * s.v[3] + t * t * t * s.v[5]);
            }
            cx = s.v[4], cy = s.v[5];
        }
    }
    if (!(x0 <= x1) || !(y0 <= y1)) return SceneRect{};
    return SceneRect{x0, y0, x1 - x0, y1 - y0, false};
}

std::optional<ScenePath> parseScenePath(std::string_view text) {
    ScenePath path;
    size_t i = 0;
    bool moved = false, drew = false;
    auto skip = [&] {
        while (i < text.size() && isSpace(text[i])) ++i;
    };
    auto readNumber = [&](double& out) -> bool {
        skip();
        size_t start = i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t digits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
        if (i < text.size() && text[i] == '.') {
            size_t j = i + 1, frac = 0;
            while (j < text.size() && isDigit(text[j])) ++j, ++frac;
            if (digits + frac > 0) i = j, digits += frac;
        }
        if (digits == 0) return false;
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            size_t j = i + 1;
            if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
            size_t exp = 0;
            while (j < text.size() && isDigit(text[j])) ++j, ++exp;
            if (exp == 0) return false;
            i = j;
        }
        std::string_view lit = text.substr(start, i - start);
        if (!lit.empty() && lit[0] == '+') lit.remove_prefix(1);
        auto r = std::from_chars(lit.data(), lit.data() + lit.size(), out);
        return r.ec == std::errc() && r.ptr == lit.data() + lit.size();
    };
    skip();
    while (i < text.size()) {
        char c = text[i++];
        ScenePath::Step step;
        int count = 0;
        if (c == 'M') step.op = ScenePath::Op::move, count = 2, moved = true;
        else if (c == 'L' && moved) step.op = ScenePath::Op::line, count = 2;
        else if (c == 'C' && moved) step.op = ScenePath::Op::curve, count = 6;
        else if (c == 'Z') step.op = ScenePath::Op::close;
        else return std::nullopt;
        for (int k = 0; k < count; ++k)
            if (!readNumber(step.v[k])) return std::nullopt;
        if (count > 0) drew = true;
        path.steps.push_back(step);
        skip();
        if (i < text.size() && text[i] != 'C' && text[i] != 'L' && text[i] != 'M' && text[i] != 'Z') return std::nullopt;
    }
    if (!drew) return std::nullopt;
    return path;
}

}  // namespace vazadar
