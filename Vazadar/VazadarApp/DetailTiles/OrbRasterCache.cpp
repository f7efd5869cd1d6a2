#include "Vazadar/VazadarApp/DetailTiles/OrbRasterCache.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarRender/Keys/KeypadRendererCapabilities.hpp"

namespace vazadar {

namespace {

PadImageRef find(const std::vector<std::pair<OrbRasterCache::Frame, PadImageRef>>& map,
                 const OrbRasterCache::Frame& frame) {
    for (const auto& [stored, image] : map)
        if (stored == frame) return image;
    return nullptr;
}

void store(std::vector<std::pair<OrbRasterCache::Frame, PadImageRef>>& map, OrbRasterCache::Frame frame,
           PadImageRef image) {
    if (map.size() >= OrbRasterCache::imageLimit) map.clear();
    map.emplace_back(std::move(frame), std::move(image));
}

// An RGB24 surface of the export's R, G, B bytes.
cairo_surface_t* surfaceOf(const KeyExportImage& key) {
    if (key.width < 1 || key.height < 1 || key.bytesPerRow < key.width * 4 ||
        key.rgba.size() < size_t(key.bytesPerRow * key.height))
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(key.width), int(key.height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* out = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int64_t y = 0; y < key.height; ++y) {
        const uint8_t* row = key.rgba.data() + y * key.bytesPerRow;
        for (int64_t x = 0; x < key.width; ++x) {
            unsigned char* px = out + y * stride + 4 * x;
            px[0] = row[4 * x + 2];
            px[1] = row[4 * x + 1];
            px[2] = row[4 * x];
            px[3] = 0xFF;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

PadImageRef OrbRasterCache::cutOrb(cairo_surface_t* key, double s, int64_t pixels) {
    if (!key || pixels < 1 || pixels > 4096 || !(s > 0)) return nullptr;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(pixels), int(pixels));
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        return nullptr;
    }
    cairo_t* cr = cairo_create(out);
    const double side = 96 * s;
    cairo_scale(cr, double(pixels) / side, double(pixels) / side);
    cairo_set_source_surface(cr, key, -11 * s, -22 * s);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return PadImage::adopt(out);
}

void OrbRasterCache::setVisible(bool visible) {
    std::lock_guard guard(visibilityLock_);
    visible_ = visible;
}

void OrbRasterCache::usePadFrames(FrameLoopSessionKeyFrames frames) {
    padImages_.clear();
    pad_ = std::move(frames);
}

void OrbRasterCache::purge() {
    images_.clear();
    padImages_.clear();
    pad_.reset();
}

std::optional<PadImageRef> OrbRasterCache::fromPad(const OrbImageState& state) {
    if (!pad_ || !pad_->driving || pad_->appearance.keypadThemeFor(state.agent) != state.theme) return std::nullopt;
    const std::string uid = state.snapshot().uid();
    const auto& keys = pad_->plan.layout.keys;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto* session = keys[i].as<KeyContent::Session>();
        if (!session) continue;
        const SessionSnapshot& s = session->session;
        if (s.uid() != uid || s.activity != state.activity || !(s.activitySince == state.since) ||
            s.toolKind != state.toolKind)
            continue;
        auto image = pad_->images.find(int64_t(i));
        if (image == pad_->images.end() || !image->second) return std::nullopt;
        Frame frame{state, int64_t(std::floor(pad_->clock * 30))};
        if (auto cached = find(padImages_, frame)) return cached;
        PadImageRef cut = cutOrb(image->second->surface(), double(image->second->width()) / 118, state.pixels);
        if (!cut) return PadImageRef();
        store(padImages_, std::move(frame), cut);
        return cut;
    }
    return std::nullopt;
}

PadImageRef OrbRasterCache::image(const OrbImageState& state, double time) {
    {
        std::lock_guard guard(visibilityLock_);
        if (!visible_) return nullptr;
    }
    if (state.pixels < 1 || !std::isfinite(time)) return nullptr;
    if (auto padded = fromPad(state)) return *padded;

    Frame frame{state, int64_t(std::floor(time * double(fallbackFPS)))};
    if (auto cached = find(images_, frame)) return cached;
    const Identity identity{state.theme, state.palette, state.identityID.value_or(state.id), state.agent, state.host,
                            state.brightness};
    ++serial_;
    auto entry = std::find_if(renderers_.begin(), renderers_.end(),
                              [&](const Entry& e) { return e.identity == identity; });
    if (entry == renderers_.end()) {
        if (renderers_.size() >= rendererLimit)
            renderers_.erase(std::min_element(renderers_.begin(), renderers_.end(),
                                              [](const Entry& a, const Entry& b) { return a.used < b.used; }));
        const Appearance appearance = Appearance::fromSettings(Palette::standard(), 40, state.brightness,
                                                               {{state.agent, state.palette}}, true, false, true,
                                                               state.theme, {});
        auto renderer = KeypadRendererFactory::make(appearance);
        if (!renderer) return nullptr;
        renderers_.push_back({identity, std::move(renderer), serial_});
        entry = std::prev(renderers_.end());
    }
    entry->used = serial_;

    const int64_t scale = (state.pixels + 95) / 96;
    std::optional<KeyExportImage> exported;
    const SessionSnapshot snapshot = state.snapshot();
    if (scale > 1) {
        auto keys = entry->renderer->exportKeys(PadLayout({KeyContent::session(snapshot)}, PadMode::grid()), scale,
                                                time);
        if (!keys.empty()) exported = std::move(keys.front());
    } else {
        exported = entry->renderer->exportKey(snapshot, time);
    }
    if (!exported) return nullptr;
    ++renders_;
    cairo_surface_t* key = surfaceOf(*exported);
    if (!key) return nullptr;
    PadImageRef cut = cutOrb(key, double(exported->scale), state.pixels);
    cairo_surface_destroy(key);
    if (!cut) return nullptr;
    store(images_, std::move(frame), cut);
    return cut;
}

}  // namespace vazadar
