#include "VazadarContracts/Pad/PadFocusGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

using Role = PadFocus::Role;
using Touch = PadFocus::Touch;
using Button = PadFocus::Button;

// Nearest integer, halves away from zero.
int64_t roundInt(double v) { return saturatingIntegerCast<int64_t>(std::round(v)); }
// Toward zero.
int64_t truncInt(double v) { return saturatingIntegerCast<int64_t>(v); }
int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }
int64_t length(std::string_view text) { return static_cast<int64_t>(unicode::graphemeCount(text)); }

PadFocusRegion regionOf(const Button& b, int64_t x, int64_t y, int64_t w, int64_t h) {
    return PadFocusRegion::make(b.role, b.key, b.touch, x, y, w, h);
}

struct Partition {
    std::vector<Button> options;
    std::vector<Button> others;  // neither option nor exit
    std::optional<Button> back;  // the first exit
};

Partition partition(const PadFocus& focus) {
    Partition p;
    for (const auto& b : focus.buttons) {
        if (b.role == Role::option) {
            p.options.push_back(b);
        } else if (b.role == Role::exit) {
            if (!p.back) p.back = b;
        } else {
            p.others.push_back(b);
        }
    }
    return p;
}

bool anyOverlap(const std::vector<PadFocusRegion>& regions) {
    for (size_t i = 0; i < regions.size(); ++i)
        for (size_t j = i + 1; j < regions.size(); ++j)
            if (regions[i].overlaps(regions[j])) return true;
    return false;
}

struct FitInput {
    int64_t width, height, gap, margin;
    std::optional<PadFocusFrame> hub;
    int64_t dots, cornerRadius;
};

PadFocusGeometry fitted(const PadFocus& focus, FitInput in) {
    auto regions = PadFocusGeometry::layoutPass(focus, in.width, in.height, in.gap, in.margin, in.hub, in.dots);
    for (int round = 0; round < 4; ++round) {
        double s = std::numeric_limits<double>::infinity();
        for (const auto& r : regions)
            s = std::min(s, std::min(double(PadFocusGeometry::maxRegionWidth) / double(r.width),
                                     double(PadFocusGeometry::maxRegionHeight) / double(r.height)));
        if (s >= 1) break;
        double b = 0.995 * s;
        in.width = std::max<int64_t>(1, truncInt(b * double(in.width)));
        in.height = std::max<int64_t>(1, truncInt(b * double(in.height)));
        in.gap = truncInt(s * double(in.gap));
        in.margin = truncInt(b * double(in.margin));
        in.dots = truncInt(b * double(in.dots));
        in.cornerRadius = truncInt(b * double(in.cornerRadius));
        if (in.hub)
            in.hub = PadFocusFrame{truncInt(b * double(in.hub->x)), truncInt(b * double(in.hub->y)),
                                   std::max<int64_t>(1, truncInt(b * double(in.hub->width))),
                                   std::max<int64_t>(1, truncInt(b * double(in.hub->height)))};
        regions = PadFocusGeometry::layoutPass(focus, in.width, in.height, in.gap, in.margin, in.hub, in.dots);
    }
    PadFocusGeometry g;
    g.width = in.width;
    g.height = in.height;
    g.landscape = in.height < in.width;
    g.regions = std::move(regions);
    g.cornerRadius = in.cornerRadius;
    g.isSplit = false;
    g.splitScale = 0;
    return g;
}

}  // namespace

std::optional<PadFocusGeometry::PhoneArea> PadFocusGeometry::PhoneArea::make(const PadTileLayout& layout) {
    if (layout.kind() != PadTileLayout::Kind::rect2x4) return std::nullopt;
    const int64_t tw = layout.tileWidth(), th = layout.tileHeight(), hw = layout.hubWidth(), hh = layout.hubHeight();
    const bool portrait = hw < 3 * tw;
    const int64_t c = portrait ? 2 : 4;
    const int64_t r = portrait ? 4 : 2;
    const int64_t slot = portrait ? 2 * tw - hw : roundInt(double(4 * tw - hw) / 0.7);
    PhoneArea a;
    if (slot < 8) {
        const int64_t tg = layout.hubGap();
        a.width = hw;
        a.height = r * th + hh + r * tg;
        a.gap = std::max<int64_t>(tg, 4);
        a.margin = 0;
        a.slot = 0;
        a.hub = {0, std::max<int64_t>(0, a.height - hh), hw, std::min(a.height, hh)};
        a.dots = 0;
        return a;
    }
    const int64_t g = std::max<int64_t>(1, roundInt(double(slot) * 0.15));
    const int64_t W = c * tw + (c + 1) * g;
    const int64_t H = r * th + hh + (r + 2) * g;
    a.gap = g;
    a.margin = g;
    a.slot = slot;
    if (portrait) {
        a.width = W;
        a.height = H - g;
        a.hub = {g, std::max<int64_t>(0, (H - g) - std::min(H - g, hh)), std::min(hw, std::max<int64_t>(1, W - 2 * g)),
                 std::min(H - g, hh)};
        a.dots = slot;
    } else {
        a.width = W - slot;
        a.height = H;
        a.hub = {g, std::max<int64_t>(0, H - g - hh), std::min(hw, std::max<int64_t>(1, W - slot - 2 * g)),
                 std::min(H, hh)};
        a.dots = 0;
    }
    return a;
}

PadFocusGeometry PadFocusGeometry::make(const PadFocus& focus, int64_t width, int64_t height, int64_t gap,
                                        int64_t margin, std::optional<PadFocusFrame> hub, int64_t dots,
                                        int64_t cornerRadius) {
    return fitted(focus, FitInput{std::max<int64_t>(1, width), std::max<int64_t>(1, height), std::max<int64_t>(0, gap),
                                  std::max<int64_t>(0, margin), hub, std::max<int64_t>(0, dots),
                                  std::max<int64_t>(0, cornerRadius)});
}

std::optional<PadFocusGeometry> PadFocusGeometry::make(const PadFocus& focus, const PadTileLayout& tileLayout) {
    auto area = PhoneArea::make(tileLayout);
    if (!area) return std::nullopt;
    return make(focus, area->width, area->height, area->gap, area->margin, area->hub, area->dots,
                area->slot > 0 ? 2 * area->gap : 0);
}

std::vector<PadFocusRegion> PadFocusGeometry::layoutPass(const PadFocus& focus, int64_t W, int64_t H, int64_t gap,
                                                         int64_t margin, std::optional<PadFocusFrame> hub,
                                                         int64_t dots) {
    const double f = H < W ? 0.2 : 0.16;
    int64_t headerMin = std::max<int64_t>(1, roundInt(f * double(H)));
    if (hub && gap + margin < hub->x) headerMin = std::max(headerMin, roundInt(double(hub->height) * 0.8));
    auto regions = regionLayout(focus, W, H, gap, margin, hub, dots, headerMin);
    auto text = std::find_if(regions.begin(), regions.end(), [](const auto& r) { return r.role == Role::text; });
    if (text != regions.end() && text->height > maxRegionHeight) {
        const int64_t header = std::min(headerMin + text->height - maxRegionHeight, maxRegionHeight);
        regions = regionLayout(focus, W, H, gap, margin, hub, dots, header);
    }
    if (dots >= 1 && anyOverlap(regions)) return layoutPass(focus, W, H, gap, margin, hub, 0);
    return regions;
}

std::vector<PadFocusRegion> PadFocusGeometry::regionLayout(const PadFocus& focus, int64_t W, int64_t H, int64_t gap,
                                                           int64_t margin, std::optional<PadFocusFrame> givenHub,
                                                           int64_t dots, int64_t hd) {
    const int64_t left = std::min(W - 1, margin);
    const int64_t top = std::min(H - 1, margin);
    const int64_t right = std::max(W - margin, left + 1);
    const int64_t bottom = std::max(H - margin, top + 1);
    const int64_t innerW = right - left;
    const Partition p = partition(focus);
    const int64_t nOptions = static_cast<int64_t>(p.options.size());
    const int64_t nOthers = static_cast<int64_t>(p.others.size());

    PadFocusFrame hub;
    if (givenHub) {
        hub = *givenHub;
    } else {
        const int64_t hubH = std::max<int64_t>(1, roundInt((H < W ? 0.16 : 0.1) * double(H)));
        hub = {left, bottom - hubH, innerW, hubH};
    }

    std::vector<PadFocusRegion> regions;
    regions.push_back(PadFocusRegion::make(Role::header, PadFocus::headerKey, Touch::tap, left, top, innerW, hd));
    const int64_t contentTop = top + hd + gap;
    auto textRegion = [](int64_t x, int64_t y, int64_t w, int64_t h) {
        return PadFocusRegion::make(Role::text, PadFocus::textKey, Touch::none, x, y, w, h);
    };

    if (left + gap < hub.x) {
        // Side arrangement: the hub stands at the right.
        const int64_t textRight = nOptions > 0 ? hub.x - gap : (nOthers > 0 ? right : hub.x - gap);
        const int64_t textBottom = nOthers > 0 ? hub.y - gap : bottom;
        regions.push_back(textRegion(left, contentTop, textRight - left, textBottom - contentTop));
        auto slots = distribute((hub.y - gap) - contentTop, nOptions, gap);
        for (int64_t i = 0; i < nOptions; ++i)
            regions.push_back(regionOf(p.options[i], hub.x, contentTop + slots[i].first, right - hub.x, slots[i].second));
        slots = distribute((hub.x - gap) - left, nOthers, gap);
        for (int64_t i = 0; i < nOthers; ++i)
            regions.push_back(regionOf(p.others[i], left + slots[i].first, hub.y, slots[i].second, hub.height));
        if (nOptions == 0 && nOthers == 0) hub = {hub.x, contentTop, right - hub.x, hub.y + hub.height - contentTop};
    } else {
        const bool optionOrSend = std::any_of(focus.buttons.begin(), focus.buttons.end(), [](const Button& b) {
            return b.role == Role::option || b.role == Role::send;
        });
        if (optionOrSend) dots = 0;
        const int64_t contentBottom = hub.y - gap - dots;
        const int64_t contentH = contentBottom - contentTop;
        if (H < W) {
            if (nOptions == 0 && nOthers == 0) {
                regions.push_back(textRegion(left, contentTop, innerW, contentH));
            } else {
                const int64_t colW = std::max<int64_t>(1, roundInt(double(innerW) * 0.34));
                const int64_t textW = innerW - colW - gap;
                const int64_t colX = left + textW + gap;
                regions.push_back(textRegion(left, contentTop, textW, contentH));
                if (nOptions == 0) {
                    auto slots = distribute(contentH, nOthers, gap);
                    for (int64_t i = 0; i < nOthers; ++i)
                        regions.push_back(regionOf(p.others[i], colX, contentTop + slots[i].first, colW, slots[i].second));
                } else {
                    const int64_t rowH = nOthers > 0 ? std::max<int64_t>(1, roundInt(double(contentH) * 0.3)) : 0;
                    const int64_t reserve = nOthers > 0 ? rowH + gap : 0;
                    auto slots = distribute(contentH - reserve, nOptions, gap);
                    for (int64_t i = 0; i < nOptions; ++i)
                        regions.push_back(
                            regionOf(p.options[i], colX, contentTop + slots[i].first, colW, slots[i].second));
                    slots = distribute(colW, nOthers, gap);
                    for (int64_t i = 0; i < nOthers; ++i)
                        regions.push_back(
                            regionOf(p.others[i], colX + slots[i].first, contentBottom - rowH, slots[i].second, rowH));
                }
            }
        } else {
            const int64_t rowH = std::max<int64_t>(1, roundInt(double(H) * 0.1));
            const int64_t minOption = std::max<int64_t>(1, roundInt(double(H) * 0.07));
            const int64_t m = nOthers > 0 ? contentBottom - rowH : contentBottom + gap;
            const int64_t textMin =
                focus.question ? std::max(minTextHeight, questionHeight(*focus.question, innerW)) : minTextHeight;
            auto heights = optionHeights(p.options, gap, innerW, minOption, (m - 2 * gap - contentTop) - textMin);
            int64_t sum = 0;
            for (auto h : heights) sum += h;
            const int64_t y0 = m - sum - gap * nOptions;
            regions.push_back(textRegion(left, contentTop, innerW, y0 - gap - contentTop));
            int64_t y = y0;
            for (int64_t i = 0; i < nOptions; ++i) {
                regions.push_back(regionOf(p.options[i], left, y, innerW, heights[i]));
                y += heights[i] + gap;
            }
            auto slots = distribute(innerW, nOthers, gap);
            for (int64_t i = 0; i < nOthers; ++i)
                regions.push_back(regionOf(p.others[i], left + slots[i].first, m, slots[i].second, rowH));
        }
    }
    if (p.back) regions.push_back(regionOf(*p.back, hub.x, hub.y, hub.width, hub.height));
    return regions;
}

std::vector<std::pair<int64_t, int64_t>> PadFocusGeometry::distribute(int64_t total, int64_t count, int64_t gap) {
    std::vector<std::pair<int64_t, int64_t>> slots;
    if (count < 1) return slots;
    const int64_t size = std::max<int64_t>(1, (total - gap * (count - 1)) / count);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t offset = i * (size + gap);
        slots.emplace_back(offset, i == count - 1 ? std::max<int64_t>(1, total - offset) : size);
    }
    return slots;
}

int64_t PadFocusGeometry::questionHeight(std::string_view question, int64_t width) {
    const int64_t perLine = std::max<int64_t>(8, truncInt(double(width - 34) / 13.64));
    const int64_t lines = std::max<int64_t>(1, ceilDiv(length(question), perLine));
    return roundInt(double(lines) * 33 + 82);
}

std::vector<int64_t> PadFocusGeometry::optionHeights(std::span<const PadFocus::Button> options, int64_t gap,
                                                     int64_t width, int64_t minimum, int64_t available) {
    const double w = double(width);
    const double L = w * 0.0475 > 40 ? 40.0 : double(roundInt(std::max(w * 0.0475, 14.0)));
    double D = double(roundInt(L * 0.8));
    const double side = w * 0.2 > 72 ? 72.0 : std::max(w * 0.2, 14.0);
    const double pad = 2.0 * double(std::max<int64_t>(roundInt(L * 0.35), 6));
    const double textW = w - pad - 2.7 * side - 8;
    const int64_t labelPerLine = std::max<int64_t>(8, truncInt(textW / (L * 0.62)));
    auto detailPerLineFor = [&](double d) { return std::max<int64_t>(8, truncInt(textW / (d * 0.62))); };
    int64_t detailPerLine = detailPerLineFor(D);

    auto heightOf = [&](const Button& b, int64_t cap) -> int64_t {
        if (!b.content) return minimum;
        const int64_t labelLines = std::max<int64_t>(1, ceilDiv(length(b.content->label), labelPerLine));
        const double labelBlock = double(roundInt(L * 1.5) * labelLines);
        if (b.content->detail.empty()) return roundInt(std::max(pad + labelBlock, side + pad));
        const int64_t detailLines =
            std::min(cap, std::max<int64_t>(1, ceilDiv(length(b.content->detail), detailPerLine)));
        return roundInt(pad + std::max(side, L * 0.35 + labelBlock + double(roundInt(D * 1.5) * detailLines)));
    };
    auto all = [&](int64_t cap) {
        std::vector<int64_t> heights;
        for (const auto& b : options) heights.push_back(heightOf(b, cap));
        return heights;
    };
    auto fits = [&](const std::vector<int64_t>& heights) {
        int64_t sum = 0;
        for (auto h : heights) sum += h;
        return sum + gap * (static_cast<int64_t>(heights.size()) - 1) <= available;
    };

    auto heights = all(8);
    const bool anyContent = std::any_of(options.begin(), options.end(), [](const Button& b) { return b.content.has_value(); });
    if (fits(heights) || !anyContent) return heights;
    while (!fits(heights) && D > minDetailFontSize) {
        D = std::max(double(roundInt(D - 1)), minDetailFontSize);
        detailPerLine = detailPerLineFor(D);
        heights = all(8);
    }
    for (int64_t cap = 8; cap >= 1 && !fits(heights); --cap) heights = all(cap);
    return heights;
}

PadFocusGeometry PadFocusGeometry::split(const PadFocus& focus, int64_t width, int64_t height) {
    const int64_t W = std::max<int64_t>(1, width);
    const int64_t H = std::max<int64_t>(1, height);
    const double s = std::min(double(H) / splitDesignHeight, double(W) / splitDesignWidth);
    auto scaled = [s](double v) { return roundInt(v * s); };

    std::vector<int64_t> optionKeys, sendKeys;
    std::vector<Button> others;
    std::optional<Button> back;
    for (const auto& b : focus.buttons) {
        if (b.role == Role::option) optionKeys.push_back(b.key);
        if (b.role == Role::send) sendKeys.push_back(b.key);
        if (b.role == Role::exit) {
            if (!back) back = b;
        } else if (b.role != Role::option) {
            others.push_back(b);
        }
    }
    const int64_t nOptions = static_cast<int64_t>(optionKeys.size());

    const int64_t m = scaled(12), g = scaled(8), headerH = scaled(48), d4 = scaled(4), backSide = scaled(24);
    const int64_t headerY = std::max<int64_t>(0, m - d4);
    const int64_t headerX = back ? m + backSide + g : m;
    std::vector<PadFocusRegion> regions;
    regions.push_back(PadFocusRegion::make(Role::header, PadFocus::headerKey, Touch::tap, headerX, headerY,
                                           (W - m) - headerX, headerH));
    if (back)
        regions.push_back(regionOf(*back, m, headerY + (headerH - backSide) / 2, backSide, backSide));
    const int64_t contentTop = headerY + headerH + g;
    const int64_t contentH = std::max<int64_t>(1, (H - m) - contentTop);
    const int64_t innerW = std::max<int64_t>(1, W - 2 * m);
    const bool hasChoices = nOptions > 0 || !sendKeys.empty();
    int64_t textCap = scaled(116);
    if (hasChoices) {
        if (nOptions == 3) textCap = scaled(100);
        else if (nOptions == 4) textCap = scaled(88);
        else if (nOptions >= 5) textCap = scaled(80);
    }
    const int64_t textH = (!hasChoices && others.empty()) ? contentH : std::min(textCap, contentH);
    regions.push_back(PadFocusRegion::make(Role::text, PadFocus::textKey, Touch::none, m, contentTop, innerW, textH));
    const int64_t btnTop = contentTop + textH + g;
    const int64_t btnH = std::max(scaled(64), (H - m) - btnTop);

    if (!hasChoices) {
        const int64_t n = static_cast<int64_t>(others.size());
        if (n > 0) {
            const int64_t cell = (innerW - g * (n - 1)) / n;
            int64_t x = m;
            for (int64_t i = 0; i < n; ++i) {
                const int64_t w = i == n - 1 ? (m + innerW) - x : cell;
                auto region = regionOf(others[i], x, btnTop, w, btnH);
                regions.push_back(region);
                x += region.width + g;
            }
        }
    } else {
        const int64_t sendW = nOptions <= 2 ? scaled(252) : (nOptions == 3 ? scaled(200) : scaled(104));
        const int64_t optW = std::max(scaled(80), innerW - g - sendW);
        auto option = [&](int64_t i, int64_t x, int64_t y, int64_t w, int64_t h) {
            regions.push_back(PadFocusRegion::make(Role::option, optionKeys[i], Touch::tap, x, y, w, h));
        };
        if (nOptions >= 1 && nOptions <= 3) {
            const int64_t cell = (btnH - g * (nOptions - 1)) / nOptions;
            int64_t y = btnTop;
            for (int64_t i = 0; i < nOptions; ++i) {
                option(i, m, y, optW, i == nOptions - 1 ? (btnTop + btnH) - y : cell);
                y += cell + g;
            }
        } else if (nOptions >= 4) {
            const int64_t rows = (nOptions + 1) / 2;
            const int64_t splitX = m + (optW + g) / 2;
            for (int64_t i = 0; i < nOptions; ++i) {
                const int64_t r = i / 2;
                const int64_t top = btnTop + (r * (btnH + g)) / rows;
                const int64_t end = btnTop + ((r + 1) * (btnH + g)) / rows - g;
                if (i % 2 == 0) option(i, m, top, (splitX - g) - m, end - top);
                else option(i, splitX, top, m + optW - splitX, end - top);
            }
        }
        for (auto key : sendKeys)
            regions.push_back(PadFocusRegion::make(Role::send, key, Touch::hold, m + optW + g, btnTop, sendW, btnH));
    }

    PadFocusGeometry geometry;
    geometry.width = W;
    geometry.height = H;
    geometry.landscape = H < W;
    geometry.regions = std::move(regions);
    geometry.cornerRadius = 0;
    geometry.isSplit = true;
    geometry.splitScale = s;
    return geometry;
}

std::optional<PadFocusRegion> PadFocusGeometry::region(int64_t key) const {
    for (const auto& r : regions)
        if (r.key == key) return r;
    return std::nullopt;
}

std::optional<PadFocusRegion> PadFocusGeometry::region(PadFocus::Role role) const {
    for (const auto& r : regions)
        if (r.role == role) return r;
    return std::nullopt;
}

std::pair<int64_t, int64_t> PadFocusGeometry::imageSize(int64_t key) const {
    if (auto r = region(key)) return {r->width, r->height};
    return {emptyKeySide, emptyKeySide};
}

JSONValue PadFocusGeometry::json() const {
    JSONValue::Array list;
    for (const auto& r : regions) list.push_back(r.json());
    return JSONValue::Object{{"width", width},
                             {"height", height},
                             {"orientation", std::string(landscape ? "landscape" : "portrait")},
                             {"regions", std::move(list)}};
}

}  // namespace vazadar
