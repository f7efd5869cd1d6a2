#include "VazadarRender/Hub/HubStripRenderer.hpp"

#include <cmath>
#include <cstring>
#include <fmt/format.h>

#include "VazadarRender/Orb/Ramp.hpp"

namespace vazadar {

namespace {

constexpr uint32_t basePixel = backgroundPixel;  // R 11, G 9, B 8 as a Cairo RGB24 word

bool hasHubKey(const PadLayout& layout, const HubSummary** summary) {
    for (const KeyContent& key : layout.keys)
        if (auto hub = key.as<KeyContent::Hub>()) {
            *summary = &hub->summary;
            return true;
        }
    return false;
}

std::string hexKey(const char* prefix, uint64_t hash) { return fmt::format("{}{:x}", prefix, hash); }

// The light clock reduced by its period before it becomes a float.
float lightTime(double t, const std::optional<DemoLoopClock>& demo) {
    if (demo) return static_cast<float>(demo->phaseSeconds + 1.0 / 60);
    const double u = t + 1.0 / 60;
    return static_cast<float>(u - 16384.0 * std::floor(u / 16384.0));
}

bool isStill(const HubStripRenderer::Resolved& r) {
    for (const Pip& p : r.pips)
        if (p.state != OrbState::empty && p.state != OrbState::offline && p.state != OrbState::done) return false;
    return r.urgent != OrbState::permission;
}

}  // namespace

cairo_t* HubStripRenderer::textContext(cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    return cr;
}

HubStripRenderer::Buffers::Buffers(int64_t w, int64_t h)
    : width(w),
      height(h),
      light(static_cast<size_t>(w * h),
            Quad{linearKeyBackground.r, linearKeyBackground.g, linearKeyBackground.b, 0}),
      pixels(makeTileImage(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h))) {}

HubStripRenderer::HubStripRenderer(std::optional<std::filesystem::path> fontDirectory,
                                   std::optional<TypefacePreset> typeface)
    : fontDirectory_(std::move(fontDirectory)), fonts_(FontSet::make(fontDirectory_, typeface)), typeface_(typeface) {}

void HubStripRenderer::setTypeface(std::optional<TypefacePreset> typeface) {
    if (typeface == typeface_) return;
    typeface_ = typeface;
    fonts_ = FontSet::make(fontDirectory_, typeface_);
    fontCache_.clear();
    cache_.clear();
    order_.clear();
    textLayers_.clear();
    focusLayers_.clear();
}

void HubStripRenderer::hashTypeface(Hasher& h) const {
    if (typeface_) h.combineAll(1, std::string(toString(*typeface_)));
    else h.combine(0);
}

HubStripRenderer::Buffers& HubStripRenderer::buffers(int64_t width, int64_t height) {
    const std::string key = fmt::format("{}x{}", width, height);
    if (auto it = sized_.find(key); it != sized_.end()) return *it->second;
    if (sizedOrder_.size() > bufferCapacity - 1) {
        sized_.erase(sizedOrder_.front());
        sizedOrder_.erase(sizedOrder_.begin());
    }
    auto made = std::make_unique<Buffers>(width, height);
    Buffers& b = *made;
    sized_.emplace(key, std::move(made));
    sizedOrder_.push_back(key);
    return b;
}

TileImage HubStripRenderer::lookup(const std::string& key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : it->second;
}

void HubStripRenderer::store(const std::string& key, TileImage image) {
    if (!cache_.contains(key)) {
        if (order_.size() > imageCapacity - 1) {
            cache_.erase(order_.front());
            order_.erase(order_.begin());
        }
        order_.push_back(key);
    }
    cache_[key] = std::move(image);
}

TileImage HubStripRenderer::snapshot(const Buffers& b) const {
    TileImage out = makeTileImage(CAIRO_FORMAT_RGB24, static_cast<int>(b.width), static_cast<int>(b.height));
    if (!out) return nullptr;
    cairo_surface_flush(b.pixels.get());
    cairo_surface_flush(out.get());
    const int stride = cairo_image_surface_get_stride(out.get());
    std::memcpy(cairo_image_surface_get_data(out.get()), cairo_image_surface_get_data(b.pixels.get()),
                static_cast<size_t>(stride) * static_cast<size_t>(b.height));
    cairo_surface_mark_dirty(out.get());
    return out;
}

HubStripRenderer::Frame HubStripRenderer::frame(const PadLayout& layout, KeypadTheme theme,
                                                 const Appearance& appearance, double clock, int64_t width,
                                                 int64_t height, bool reducedMotion,
                                                 const std::optional<DemoLoopClock>& demo) {
    const HubSummary* summary = nullptr;
    if (width < 1 || height < 1 || !hasHubKey(layout, &summary)) return {nullptr, "hub-strip:none"};
    Resolved r = resolve(*summary, layout.keys, appearance);
    if (r.study && r.study->production && width != height && !summary->activeTopicID && !r.study->remote)
        r.study->destination =
            summary->pageCount < 2 ? "" : fmt::format("Page {} of {}", summary->page + 1, summary->pageCount);
    const std::string timeLabel = demo ? "demo:" + std::string(toString(demo->profile)) : "live";
    const bool frozen = r.study && r.study->production && (isStill(r) || reducedMotion);
    // Times that cannot be counted in frames draw nothing.
    if (!frozen && !demo && !(std::isfinite(clock) && std::abs(clock) < 1e15)) return {nullptr, "hub-strip:none"};
    int64_t frameIndex = 0;
    double t = 0.4;
    if (!frozen) {
        if (demo) {
            t = demo->phaseSeconds;
            frameIndex = static_cast<int64_t>(std::floor(t * 30));
        } else {
            frameIndex = static_cast<int64_t>(std::floor(clock * 30));
            t = static_cast<double>(frameIndex) / 30;
        }
    }
    Hasher h;
    h.combineAll(1, std::string(toString(theme)), appearance.textHidden);
    hashTypeface(h);
    h.combineAll(width, height, frameIndex);
    for (const Pip& p : r.pips) {
        h.combine(std::string(toString(p.state)));
        h.combine(p.seed == 0 ? 0u : std::bit_cast<uint32_t>(p.seed));
        hashInto(h, p.pal->spec);
    }
    h.combine(std::string(toString(r.urgent)));
    hashInto(h, r.lead->spec);
    h.combine(r.study.has_value());
    if (r.study) hashInto(h, *r.study);
    h.combine(r.text);
    const std::string key = hexKey(fmt::format("hub-strip:{}:", timeLabel).c_str(), h.finalize());
    if (TileImage cached = lookup(key)) return {cached, key};
    if (width > sideLimit || height > sideLimit) return {nullptr, key};
    Buffers& b = buffers(width, height);
    if (!b.pixels) return {nullptr, key};
    if (!b.hubScratch) b.hubScratch = std::make_unique<HubLightScratch>(width, height);
    renderHubLight(r.pips, r.urgent, *r.lead, {lightTime(t, demo)}, b.light.data(), *b.hubScratch, demo);
    const uint32_t seed = static_cast<uint32_t>(
        static_cast<uint64_t>(demo ? static_cast<int64_t>(std::floor(demo->phaseSeconds * 30)) : frameIndex));
    cairo_surface_flush(b.pixels.get());
    auto* words = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(b.pixels.get()));
    const int64_t stride = cairo_image_surface_get_stride(b.pixels.get()) / 4;
    quantizeLightRows(b.light.data(), width, 0, 0, width, height, seed, words, stride);
    if (!appearance.textHidden) {
        if (const HubStripTextLayer* layer = textLayer(r, width, height)) layer->composite(words, stride);
    }
    cairo_surface_mark_dirty(b.pixels.get());
    if (!appearance.textHidden && !(r.study && r.study->production)) {
        cairo_t* cr = textContext(b.pixels.get());
        Canvas canvas(cr);
        const HubDesignStudy pulse = r.study.value_or(HubDesignStudy{});
        HubDesignStudy::drawPulseLine(canvas, r.text, pulse, *r.lead, {lightTime(t, demo)}, width, height);
        canvas.flush();
        cairo_destroy(cr);
    }
    TileImage image = snapshot(b);
    if (!image) return {nullptr, key};
    store(key, image);
    return {image, key};
}

HubStripRenderer::Frame HubStripRenderer::focusFrame(const std::optional<HubSummary>& summary,
                                                     const TileImage& backdrop, const std::string& backdropKey,
                                                     const Appearance& appearance, int64_t width, int64_t height,
                                                     const std::string& caption) {
    if (width < 1 || height < 1) return {nullptr, "focus-hub-strip:none"};
    const HubSummary empty = HubSummary::make({}, {}, 0, 1, "", {}, std::nullopt, {}, std::nullopt);
    Resolved r;
    std::tie(r.urgent, r.study, r.text, r.lead) = resolveText(summary ? *summary : empty, {}, appearance);
    Hasher h;
    h.combine(2);
    h.combine(r.study.has_value());
    if (r.study) hashInto(h, *r.study);
    h.combine(r.text);
    hashInto(h, r.lead->spec);
    h.combineAll(caption, appearance.textHidden, backdropKey);
    hashTypeface(h);
    h.combineAll(width, height);
    const std::string key = hexKey("focus-hub-strip:", h.finalize());
    if (TileImage cached = lookup(key)) return {cached, key};
    if (width > sideLimit || height > sideLimit) return {nullptr, key};
    Buffers& b = buffers(width, height);
    if (!b.pixels) return {nullptr, key};
    cairo_surface_flush(b.pixels.get());
    auto* words = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(b.pixels.get()));
    const int64_t stride = cairo_image_surface_get_stride(b.pixels.get()) / 4;
    for (int64_t y = 0; y < height; ++y) std::fill_n(words + y * stride, width, basePixel);
    cairo_surface_mark_dirty(b.pixels.get());
    if (backdrop) {
        cairo_t* cr = textContext(b.pixels.get());
        paintStretched(cr, backdrop, 0, 0, static_cast<double>(width), static_cast<double>(height),
                       CAIRO_FILTER_GOOD);
        cairo_destroy(cr);
        cairo_surface_flush(b.pixels.get());
    }
    if (!appearance.textHidden) {
        if (const HubStripTextLayer* layer = focusTextLayer(r, caption, width, height)) {
            layer->composite(words, stride);
            cairo_surface_mark_dirty(b.pixels.get());
        }
    }
    TileImage image = snapshot(b);
    if (!image) return {nullptr, key};
    store(key, image);
    return {image, key};
}

}  // namespace vazadar
