#include "VazadarRender/Drawing/Canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarRender/Drawing/ShadowComposite.hpp"

namespace vazadar {

namespace {

void setSource(cairo_t* cr, RGBAColor c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

// Device-space bounding box of a user-space rectangle under the context's transform.
void deviceBounds(cairo_t* cr, const RectF& r, double& x0, double& y0, double& x1, double& y1) {
    double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()};
    double ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
    x0 = y0 = INFINITY;
    x1 = y1 = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        double x = xs[i], y = ys[i];
        cairo_user_to_device(cr, &x, &y);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
}

// One box pass along rows: dst[i] = mean of src[i - r ... i + r], outside counts as 0.
void boxBlurRows(const uint8_t* src, uint8_t* dst, int width, int height, int stride, int radius,
                 std::vector<uint16_t>& padded) {
    const uint32_t mul = (uint32_t{1} << 16) / static_cast<uint32_t>(2 * radius + 1);
    const size_t w = static_cast<size_t>(width), r = static_cast<size_t>(radius);
    padded.assign(w + 2 * r, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = src + static_cast<size_t>(y) * stride;
        uint8_t* out = dst + static_cast<size_t>(y) * stride;
        for (size_t x = 0; x < w; ++x) padded[x + r] = in[x];
        if (radius <= 4) {
            // Direct sums: no loop-carried dependency, so the loop vectorises.
            for (size_t x = 0; x < w; ++x) {
                uint32_t sum = 0;
                for (size_t k = 0; k <= 2 * r; ++k) sum += padded[x + k];
                out[x] = static_cast<uint8_t>((sum * mul + 0x8000u) >> 16);
            }
        } else {
            uint32_t sum = 0;
            for (size_t k = 0; k < 2 * r; ++k) sum += padded[k];
            for (size_t x = 0; x < w; ++x) {
                sum += padded[x + 2 * r];
                out[x] = static_cast<uint8_t>((sum * mul + 0x8000u) >> 16);
                sum -= padded[x];
            }
        }
    }
}

// One box pass along columns, sliding a row of column sums downwards.
void boxBlurColumns(const uint8_t* src, uint8_t* dst, int width, int height, int stride, int radius,
                    std::vector<uint32_t>& sums) {
    const uint32_t mul = (uint32_t{1} << 16) / static_cast<uint32_t>(2 * radius + 1);
    const size_t w = static_cast<size_t>(width);
    sums.assign(w, 0);
    uint32_t* s = sums.data();
    for (int y = 0; y <= radius && y < height; ++y) {
        const uint8_t* row = src + static_cast<size_t>(y) * stride;
        for (size_t x = 0; x < w; ++x) s[x] += row[x];
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* out = dst + static_cast<size_t>(y) * stride;
        for (size_t x = 0; x < w; ++x) out[x] = static_cast<uint8_t>((s[x] * mul + 0x8000u) >> 16);
        const int add = y + radius + 1, drop = y - radius;
        if (add < height) {
            const uint8_t* row = src + static_cast<size_t>(add) * stride;
            for (size_t x = 0; x < w; ++x) s[x] += row[x];
        }
        if (drop >= 0) {
            const uint8_t* row = src + static_cast<size_t>(drop) * stride;
            for (size_t x = 0; x < w; ++x) s[x] -= row[x];
        }
    }
}

// The three box passes of a small radius folded into one kernel, applied along rows and
// then columns (two passes instead of six).
void convolveSmall(uint8_t* data, int width, int height, int stride, int radius) {
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    std::vector<uint32_t> counts{1};
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<uint32_t> next(counts.size() + 2 * static_cast<size_t>(radius), 0);
        for (size_t i = 0; i < counts.size(); ++i) {
            for (int k = 0; k <= 2 * radius; ++k) next[i + static_cast<size_t>(k)] += counts[i];
        }
        counts = std::move(next);
    }
    uint32_t total = 0;
    for (uint32_t k : counts) total += k;
    const size_t taps = counts.size(), half = taps / 2;
    std::vector<float> kernel(taps);
    for (size_t k = 0; k < taps; ++k) kernel[k] = static_cast<float>(counts[k]) / static_cast<float>(total);
    // Rows (float keeps the loops vectorised with plain SSE2).
    std::vector<float> rows(w * h, 0.0f);
    std::vector<float> padded(w + 2 * half, 0.0f);
    std::vector<uint8_t> occupied(h, 0);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* in = data + y * static_cast<size_t>(stride);
        uint8_t any = 0;
        for (size_t x = 0; x < w; ++x) {
            padded[x + half] = static_cast<float>(in[x]);
            any |= in[x];
        }
        if (any == 0) continue;
        occupied[y] = 1;
        float* out = rows.data() + y * w;
        for (size_t k = 0; k < taps; ++k) {
            const float weight = kernel[k];
            const float* src = padded.data() + k;
            for (size_t x = 0; x < w; ++x) out[x] += weight * src[x];
        }
    }
    std::vector<float> acc(w);
    for (size_t y = 0; y < h; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (size_t k = 0; k < taps; ++k) {
            const long sy = static_cast<long>(y) + static_cast<long>(k) - static_cast<long>(half);
            if (sy < 0 || sy >= static_cast<long>(h) || !occupied[static_cast<size_t>(sy)]) continue;
            const float weight = kernel[k];
            const float* src = rows.data() + static_cast<size_t>(sy) * w;
            for (size_t x = 0; x < w; ++x) acc[x] += weight * src[x];
        }
        uint8_t* out = data + y * static_cast<size_t>(stride);
        for (size_t x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(std::min(acc[x] + 0.5f, 255.0f));
    }
}

// The ellipse inscribed in `rect` as the current path (the scale does not reach the stroke).
void ellipsePath(cairo_t* c, const RectF& rect) {
    cairo_save(c);
    cairo_translate(c, rect.midX(), rect.midY());
    cairo_scale(c, rect.width / 2, rect.height / 2);
    cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(c);
}

}  // namespace

void blurAlphaSurface(cairo_surface_t* surface, double sigma) {
    if (!(sigma > 0.01) || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_A8) return;
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (data == nullptr || width <= 0 || height <= 0) return;
    // Three box passes whose combined variance matches sigma^2.
    double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int radius = std::clamp(saturatingIntegerCast<int>((ideal - 1.0) / 2.0 + 0.5), 0, 512);
    if (radius == 0) return;
    if (radius <= 3) {
        convolveSmall(data, width, height, stride, radius);
    } else {
        std::vector<uint8_t> scratch(static_cast<size_t>(stride) * height);
        std::vector<uint32_t> sums;
        std::vector<uint16_t> padded;
        for (int pass = 0; pass < 3; ++pass) {
            boxBlurRows(data, scratch.data(), width, height, stride, radius, padded);
            boxBlurColumns(scratch.data(), data, width, height, stride, radius, sums);
        }
    }
    cairo_surface_mark_dirty(surface);
}

Canvas::Canvas(cairo_t* cr) : cr_(cr) {}

double Canvas::scaleA() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return std::fabs(m.xx);
}

double Canvas::columnScale() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return std::sqrt(m.xy * m.xy + m.yy * m.yy);
}

void Canvas::save() {
    cairo_save(cr_);
    stack_.push_back(shadow_);
}

void Canvas::restore() {
    cairo_restore(cr_);
    if (!stack_.empty()) {
        shadow_ = stack_.back();
        stack_.pop_back();
    }
}

void Canvas::setShadow(double blur, RGBAColor color) { shadow_ = Shadow{blur, color}; }
void Canvas::clearShadow() { shadow_.reset(); }
bool Canvas::hasShadow() const { return shadow_.has_value() && shadow_->color.alpha > 0; }

void Canvas::drawShadowed(const RectF& bounds, const std::function<void(cairo_t*)>& paint,
                          std::optional<uint64_t> contentKey) {
    if (!hasShadow()) {
        paint(cr_);
        return;
    }
    const double sigma = std::max(shadow_->blur, 0.0) / 2.0;
    const double margin = std::ceil(3.0 * sigma) + 2.0;
    double x0, y0, x1, y1;
    deviceBounds(cr_, bounds, x0, y0, x1, y1);
    x0 -= margin;
    y0 -= margin;
    x1 += margin;
    y1 += margin;
    // Only what the clip lets through can show.
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    double dx0, dy0, dx1, dy1;
    deviceBounds(cr_, RectF{cx0, cy0, cx1 - cx0, cy1 - cy0}, dx0, dy0, dx1, dy1);
    x0 = std::max(x0, dx0 - margin);
    y0 = std::max(y0, dy0 - margin);
    x1 = std::min(x1, dx1 + margin);
    y1 = std::min(y1, dy1 + margin);
    if (!(x1 > x0) || !(y1 > y0)) return;
    constexpr double limit = 8192;
    const int bx = saturatingIntegerCast<int>(std::floor(std::clamp(x0, -limit, limit)));
    const int by = saturatingIntegerCast<int>(std::floor(std::clamp(y0, -limit, limit)));
    const int width = std::clamp(saturatingIntegerCast<int>(std::ceil(std::clamp(x1, -limit, limit))) - bx, 0, 4096);
    const int height = std::clamp(saturatingIntegerCast<int>(std::ceil(std::clamp(y1, -limit, limit))) - by, 0, 4096);
    if (width == 0 || height == 0) return;

    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    std::optional<uint64_t> key;
    if (contentKey) {
        Hasher h;
        h.combineAll(*contentKey, bx, by, width, height, m.xx, m.yx, m.xy, m.yy, m.x0, m.y0, sigma,
                     static_cast<int>(cairo_get_antialias(cr_)));
        key = h.finalize();
        for (ShadowEntry& entry : shadowCache_) {
            if (entry.key != *key) continue;
            entry.used = ++shadowUse_;
            compositeShadow(entry.layer.data(), entry.mask.data(), bx, by, width, height);
            return;
        }
    }

    // The layer and mask live in this canvas's scratch memory, cleared for each use.
    const int layerStride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const int maskStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    const size_t layerBytes = static_cast<size_t>(layerStride) * static_cast<size_t>(height);
    const size_t maskBytes = static_cast<size_t>(maskStride) * static_cast<size_t>(height);
    if (layerScratch_.size() < layerBytes) layerScratch_.resize(layerBytes);
    if (maskScratch_.size() < maskBytes) maskScratch_.resize(maskBytes);
    std::memset(layerScratch_.data(), 0, layerBytes);
    cairo_surface_t* layer =
        cairo_image_surface_create_for_data(layerScratch_.data(), CAIRO_FORMAT_ARGB32, width, height, layerStride);
    cairo_t* lc = cairo_create(layer);
    m.x0 -= bx;
    m.y0 -= by;
    cairo_set_matrix(lc, &m);
    cairo_set_antialias(lc, cairo_get_antialias(cr_));
    paint(lc);
    cairo_destroy(lc);
    cairo_surface_flush(layer);

    cairo_surface_t* mask =
        cairo_image_surface_create_for_data(maskScratch_.data(), CAIRO_FORMAT_A8, width, height, maskStride);
    {
        const unsigned char* src = cairo_image_surface_get_data(layer);
        unsigned char* dst = cairo_image_surface_get_data(mask);
        const int srcStride = cairo_image_surface_get_stride(layer);
        const int dstStride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * srcStride);
            unsigned char* out = dst + static_cast<size_t>(y) * dstStride;
            for (int x = 0; x < width; ++x) out[x] = static_cast<unsigned char>(row[x] >> 24);
        }
        cairo_surface_mark_dirty(mask);
    }
    blurAlphaSurface(mask, sigma);
    cairo_surface_destroy(mask);
    cairo_surface_destroy(layer);
    compositeShadow(layerScratch_.data(), maskScratch_.data(), bx, by, width, height);
    if (key) {
        // Keep it for the next draw of the same content; the least recently used entry goes.
        ShadowEntry* slot = nullptr;
        if (shadowCache_.size() < shadowCacheEntries) {
            slot = &shadowCache_.emplace_back();
        } else {
            slot = &*std::min_element(shadowCache_.begin(), shadowCache_.end(),
                                      [](const ShadowEntry& a, const ShadowEntry& b) { return a.used < b.used; });
        }
        slot->key = *key;
        slot->used = ++shadowUse_;
        slot->layer.assign(layerScratch_.begin(), layerScratch_.begin() + static_cast<std::ptrdiff_t>(layerBytes));
        slot->mask.assign(maskScratch_.begin(), maskScratch_.begin() + static_cast<std::ptrdiff_t>(maskBytes));
    }
}

void Canvas::compositeShadow(unsigned char* layerBytes, unsigned char* maskBytes, int bx, int by, int width,
                             int height) {
    const int layerStride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const int maskStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    if (auto area = directShadowArea(cr_)) {
        // Straight onto the image: one pass instead of a mask and a paint.
        if (!shadowPixel_ || shadowPixel_->first != shadow_->color)
            shadowPixel_ = std::pair{shadow_->color, solidPixel(shadow_->color)};
        area->layer = layerBytes;
        area->layerStride = layerStride;
        area->mask = maskBytes;
        area->maskStride = maskStride;
        area->x = bx, area->y = by, area->width = width, area->height = height;
        cairo_surface_t* target = cairo_get_target(cr_);
        cairo_surface_flush(target);
        compositeShadowed(*area, shadowPixel_->second);
        cairo_surface_mark_dirty_rectangle(target, bx, by, width, height);
        cairo_restore(cr_);
        return;
    }
    cairo_surface_t* layer =
        cairo_image_surface_create_for_data(layerBytes, CAIRO_FORMAT_ARGB32, width, height, layerStride);
    cairo_surface_t* mask = cairo_image_surface_create_for_data(maskBytes, CAIRO_FORMAT_A8, width, height, maskStride);
    setSource(cr_, shadow_->color);
    cairo_mask_surface(cr_, mask, bx, by);
    cairo_set_source_surface(cr_, layer, bx, by);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(mask);
    cairo_surface_destroy(layer);
}

void Canvas::fillRect(const RectF& rect, RGBAColor color) {
    drawShadowed(rect, [&](cairo_t* c) {
        cairo_rectangle(c, rect.x, rect.y, rect.width, rect.height);
        setSource(c, color);
        cairo_fill(c);
    });
}

void Canvas::fillEllipse(const RectF& rect, RGBAColor color) {
    drawShadowed(rect, [&](cairo_t* c) {
        if (rect.width <= 0 || rect.height <= 0) return;
        ellipsePath(c, rect);
        setSource(c, color);
        cairo_fill(c);
    });
}

void Canvas::strokeRect(const RectF& rect, RGBAColor color, double lineWidth) {
    RectF bounds{rect.x - lineWidth, rect.y - lineWidth, rect.width + 2 * lineWidth, rect.height + 2 * lineWidth};
    drawShadowed(bounds, [&](cairo_t* c) {
        cairo_rectangle(c, rect.x, rect.y, rect.width, rect.height);
        setSource(c, color);
        cairo_set_line_width(c, lineWidth);
        cairo_stroke(c);
    });
}

void Canvas::strokePolylines(const std::vector<std::vector<PointF>>& lines, RGBAColor color, double lineWidth,
                             bool roundCaps, bool roundJoins) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& line : lines) {
        for (const auto& p : line) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    if (!(maxX >= minX)) return;
    double pad = lineWidth * 2 + 1;
    RectF bounds{minX - pad, minY - pad, maxX - minX + 2 * pad, maxY - minY + 2 * pad};
    drawShadowed(bounds, [&](cairo_t* c) {
        for (const auto& line : lines) {
            for (size_t i = 0; i < line.size(); ++i) {
                if (i == 0) {
                    cairo_move_to(c, line[i].x, line[i].y);
                } else {
                    cairo_line_to(c, line[i].x, line[i].y);
                }
            }
        }
        setSource(c, color);
        cairo_set_line_width(c, lineWidth);
        cairo_set_line_cap(c, roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(c, roundJoins ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
        cairo_stroke(c);
    });
}

void Canvas::strokeEllipse(const RectF& rect, RGBAColor color, double lineWidth) {
    RectF bounds{rect.x - lineWidth, rect.y - lineWidth, rect.width + 2 * lineWidth, rect.height + 2 * lineWidth};
    drawShadowed(bounds, [&](cairo_t* c) {
        if (rect.width <= 0 || rect.height <= 0) return;
        ellipsePath(c, rect);
        setSource(c, color);
        cairo_set_line_width(c, lineWidth);
        cairo_stroke(c);
    });
}

void addRoundedRectPath(cairo_t* cr, const RectF& r, double radius) {
    double rad = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - rad, r.minY() + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - rad, r.maxY() - rad, rad, 0, M_PI / 2);
    cairo_arc(cr, r.minX() + rad, r.maxY() - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr, r.minX() + rad, r.minY() + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Canvas::fillRoundedRect(const RectF& rect, double radius, RGBAColor color) {
    drawShadowed(rect, [&](cairo_t* c) {
        addRoundedRectPath(c, rect, radius);
        setSource(c, color);
        cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
        cairo_fill(c);
    });
}

void Canvas::strokeRoundedRect(const RectF& rect, double radius, RGBAColor color, double lineWidth) {
    RectF bounds{rect.x - lineWidth, rect.y - lineWidth, rect.width + 2 * lineWidth, rect.height + 2 * lineWidth};
    drawShadowed(bounds, [&](cairo_t* c) {
        addRoundedRectPath(c, rect, radius);
        setSource(c, color);
        cairo_set_line_width(c, lineWidth);
        cairo_stroke(c);
    });
}

void Canvas::beginTransparencyLayer() {
    save();
    cairo_push_group(cr_);
}

void Canvas::endTransparencyLayer(double alpha) {
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, alpha);
    restore();
}

void Canvas::clip(const RectF& rect) {
    cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr_);
}

void Canvas::flush() { cairo_surface_flush(cairo_get_target(cr_)); }

}  // namespace vazadar
