#pragma once
// A drawing context over a Cairo context: key coordinates (y down), plus what Cairo lacks:
// a soft shadow under whatever is drawn (blurred onto a mask) and transparency layers.
// One canvas belongs to one thread at a time; canvases on different threads draw at once.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "VazadarRender/Drawing/RGBAColor.hpp"

namespace vazadar {

struct RectF {
    double x = 0, y = 0, width = 0, height = 0;
    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    bool operator==(const RectF&) const = default;
};

struct PointF {
    double x = 0, y = 0;
    bool operator==(const PointF&) const = default;
};

class Canvas {
public:
    // Does not take ownership of the context.
    explicit Canvas(cairo_t* cr);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }

    // |a| of the current transform: device pixels per key point horizontally.
    double scaleA() const;
    // Length of the transform's second column (sqrt(c^2 + d^2)).
    double columnScale() const;

    // Saves and restores the Cairo state together with the shadow.
    void save();
    void restore();

    // Shadow with offset (0, 0); blur in device pixels (a Gaussian of sigma blur / 2).
    void setShadow(double blur, RGBAColor color);
    void clearShadow();
    bool hasShadow() const;

    // Draws `paint` (which sets its own source) with the current shadow under it.
    // `bounds` (user space) must cover everything painted. With a `contentKey` (what `paint`
    // draws, in user space) the blurred layer is kept and a later draw of the same key at the
    // same place and transform reuses it instead of painting and blurring again.
    void drawShadowed(const RectF& bounds, const std::function<void(cairo_t*)>& paint,
                      std::optional<uint64_t> contentKey = std::nullopt);
    // Drops the kept shadows (fonts or settings changed).
    void forgetShadows() { shadowCache_.clear(); }

    // Path helpers: every point list is a polyline in user space.
    void fillRect(const RectF& rect, RGBAColor color);
    void fillEllipse(const RectF& rect, RGBAColor color);
    void strokeRect(const RectF& rect, RGBAColor color, double lineWidth);
    // Strokes polylines (each a separate sub-path); round caps when asked.
    void strokePolylines(const std::vector<std::vector<PointF>>& lines, RGBAColor color, double lineWidth,
                         bool roundCaps, bool roundJoins);
    void strokeEllipse(const RectF& rect, RGBAColor color, double lineWidth);
    void fillRoundedRect(const RectF& rect, double radius, RGBAColor color);
    void strokeRoundedRect(const RectF& rect, double radius, RGBAColor color, double lineWidth);

    // Transparency layer: what is drawn between begin and end is composited as one group.
    void beginTransparencyLayer();
    void endTransparencyLayer(double alpha = 1.0);

    void clip(const RectF& rect);
    void flush();

private:
    struct Shadow {
        double blur = 0;
        RGBAColor color;
    };
    cairo_t* cr_;
    std::optional<Shadow> shadow_;
    std::vector<std::optional<Shadow>> stack_;
    // Paints the layer over the shadow colour through the mask, both width x height at (bx, by).
    void compositeShadow(unsigned char* layer, unsigned char* mask, int bx, int by, int width, int height);

    // Memory of the shadow layer and mask, kept between draws.
    std::vector<unsigned char> layerScratch_;
    std::vector<unsigned char> maskScratch_;
    struct ShadowEntry {
        uint64_t key = 0;
        uint64_t used = 0;
        std::vector<unsigned char> layer, mask;
    };
    static constexpr size_t shadowCacheEntries = 32;
    std::vector<ShadowEntry> shadowCache_;
    uint64_t shadowUse_ = 0;
    // The last shadow colour and its pixel for direct compositing.
    std::optional<std::pair<RGBAColor, uint32_t>> shadowPixel_;
};

// Adds the rounded rectangle to the current Cairo path.
void addRoundedRectPath(cairo_t* cr, const RectF& rect, double radius);

// Blurs an A8 surface in place with three box passes approximating a Gaussian of sigma.
void blurAlphaSurface(cairo_surface_t* surface, double sigma);

}  // namespace vazadar
