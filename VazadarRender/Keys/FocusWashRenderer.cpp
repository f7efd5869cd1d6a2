#include "VazadarRender/Keys/FocusWashRenderer.hpp"

#include <cmath>
#include <cstdio>

#include "VazadarRender/Orb/Ramp.hpp"

namespace vazadar {

namespace {

std::string hex6(uint32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06x", c & 0xFFFFFFu);
    return buf;
}

void blob(cairo_t* cr, uint32_t colour, double alpha, double x, double y, double radius) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    if (cairo_pattern_status(g) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(g);
        return;
    }
    double r = ((colour >> 16) & 255) / 255.0, gr = ((colour >> 8) & 255) / 255.0, b = (colour & 255) / 255.0;
    cairo_pattern_add_color_stop_rgba(g, 0, r, gr, b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, r, gr, b, 0);
    cairo_pattern_set_extend(g, CAIRO_EXTEND_NONE);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

SurfaceRef finish(cairo_t* cr) {
    cairo_surface_t* surface = cairo_surface_reference(cairo_get_target(cr));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return SurfaceRef(surface, cairo_surface_destroy);
}

bool resting(SessionActivity a) {
    return a == SessionActivity::empty || a == SessionActivity::idle || a == SessionActivity::done ||
           a == SessionActivity::offline;
}

}  // namespace

FocusWashRenderer::FocusWashRenderer() : appearance_(Appearance::standard()) {}

void FocusWashRenderer::setAppearance(const Appearance& appearance) {
    appearance_ = appearance;
    tiles_.setAppearance(appearance);
}

const OrbPalette& FocusWashRenderer::palette(const std::optional<AgentKind>& agent) {
    return tiles_.orbPalette(agent);
}

cairo_t* FocusWashRenderer::makeContext(int64_t width, int64_t height, uint32_t fill) {
    // Washes are a third of their target: anything above 4096 pixels a side is refused.
    if (width < 1 || height < 1 || width > 4096 || height > 4096) return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_surface_destroy(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return nullptr;
    }
    cairo_set_source_rgb(cr, ((fill >> 16) & 255) / 255.0, ((fill >> 8) & 255) / 255.0, (fill & 255) / 255.0);
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    return cr;
}

std::pair<SurfaceRef, std::string> FocusWashRenderer::drift(const std::optional<AgentKind>& agent,
                                                            SessionActivity activity, int64_t frame) {
    const OrbPalette& p = palette(agent);
    uint32_t base = p.bg;
    auto idleIt = p.accent.find(SessionActivity::idle);
    uint32_t idle = idleIt != p.accent.end() ? idleIt->second : p.text;
    auto stateIt = p.accent.find(activity);
    uint32_t state = stateIt != p.accent.end() ? stateIt->second : idle;
    std::string key = hex6(base) + "." + hex6(idle) + "." + hex6(state) + "." + std::to_string(frame);
    if (auto hit = drifts_.find(key); hit != drifts_.end()) return {hit->second, key};
    cairo_t* cr = makeContext(32, 8, base);
    if (!cr) return {nullptr, key};
    double t = static_cast<double>(frame) * 2 * M_PI * 0.03125;
    blob(cr, idle, 0.16, (std::sin(t) * 0.12 + 0.3) * 32, (std::cos(t) * 0.25 + 0.5) * 8, 14.4);
    blob(cr, state, 0.12, (std::sin(t + 2.1) * 0.12 + 0.7) * 32, (std::cos(t + 2.1) * 0.25 + 0.5) * 8, 14.4);
    SurfaceRef image = finish(cr);
    if (drifts_.size() >= 96) drifts_.clear();
    drifts_[key] = image;
    return {image, key};
}

std::pair<SurfaceRef, std::string> FocusWashRenderer::wash(const std::optional<AgentKind>& agent,
                                                           SessionActivity activity, int64_t frame, int64_t width,
                                                           int64_t height) {
    const OrbPalette& p = palette(agent);
    auto accentIt = p.accent.find(activity);
    uint32_t accent = accentIt != p.accent.end() ? accentIt->second : p.text;
    std::vector<uint32_t> slice;
    if (auto ramp = p.ramps.find(activity); ramp != p.ramps.end() && ramp->second.size() > 1) {
        std::vector<uint32_t> rest(ramp->second.begin() + 1, ramp->second.end());
        size_t skip = rest.size() > 4 ? rest.size() - 4 : 0;
        slice.assign(rest.begin() + static_cast<long>(skip), rest.end());
    }
    std::string key = hex6(p.bg) + ".";
    for (size_t i = 0; i < slice.size(); ++i) key += (i ? "." : "") + hex6(slice[i]);
    key += "." + hex6(accent) + "." + std::to_string(frame) + "." + std::to_string(width) + "x" + std::to_string(height);
    if (auto hit = washes_.find(key); hit != washes_.end()) return {hit->second, key};
    int64_t w3 = width + 2 >= 48 && width < (int64_t(1) << 40) ? (width + 2) / 3 : 16;
    int64_t h3 = height + 2 > 23 && height < (int64_t(1) << 40) ? (height + 2) / 3 : 8;
    cairo_t* cr = makeContext(w3, h3, p.bg);
    if (!cr) return {nullptr, key};
    std::vector<uint32_t> colours = slice;
    colours.push_back(accent);
    if (resting(activity)) {
        while (colours.size() <= 4) {
            size_t at = colours.size() < 2 ? 0 : colours.size() - 2;
            colours.insert(colours.end() - 1, colours[at]);
        }
        std::vector<std::vector<uint32_t>> busy = {FocusWash::colours(SessionActivity::thinking, p),
                                                   FocusWash::colours(SessionActivity::tool, p),
                                                   FocusWash::colours(SessionActivity::streaming, p)};
        for (size_t i = 0; i < colours.size(); ++i) {
            std::vector<uint32_t> set;
            for (const auto& list : busy)
                if (i < list.size()) set.push_back(list[i]);
            colours[i] = matchedLuminance(colours[i], set);
        }
    }
    double O = static_cast<double>(frame) * 2 * M_PI / 240.0;
    double radius = 0.6 * static_cast<double>(std::max(w3, h3));
    for (size_t i = 0; i < colours.size(); ++i) {
        double di = static_cast<double>(i);
        blob(cr, colours[i], 0.32 - 0.07 * di, (std::sin(O + 2.4 * di) * 0.36 + 0.5) * static_cast<double>(w3),
             (std::cos(O + 1.7 * di) * 0.3 + 0.5) * static_cast<double>(h3), radius);
    }
    SurfaceRef image = finish(cr);
    if (washes_.size() >= 16) washes_.clear();
    washes_[key] = image;
    return {image, key};
}

}  // namespace vazadar
