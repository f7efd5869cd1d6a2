#pragma once
// Shared helpers of the render tests: a font set over the installed fonts and key surfaces.
#include <cairo.h>

#include <memory>
#include <string>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarRender/Text/KeyTextTrace.hpp"

namespace vazadar::test {

// One font set built with the shipped fonts, shared by the tests of this binary.
const FontSet& shippedFonts();
FontSetRef shippedFontsRef();

// A 118 x 118 key surface (ARGB32, transparent) with a Canvas; `scale` device pixels per point.
class KeySurface {
public:
    explicit KeySurface(double scale = 1.0, int side = 118, bool opaqueBackground = false);
    ~KeySurface();
    KeySurface(const KeySurface&) = delete;
    KeySurface& operator=(const KeySurface&) = delete;

    Canvas& canvas() { return *canvas_; }
    cairo_surface_t* surface() const { return surface_; }
    int pixelSide() const { return pixelSide_; }
    // Alpha (ARGB32) of a device pixel.
    int alphaAt(int x, int y) const;
    // Sum of alpha over a device rectangle.
    long alphaSum(int x0, int y0, int x1, int y1) const;
    long totalAlpha() const { return alphaSum(0, 0, pixelSide_, pixelSide_); }
    // Red, green and blue of a device pixel (premultiplied bytes).
    uint32_t pixel(int x, int y) const;

private:
    int pixelSide_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    std::unique_ptr<Canvas> canvas_;
};

// The stamp of the line drawn with exactly this text, or null.
inline const KeyTextTrace::Stamp* find(const KeyTextTrace& trace, const std::string& text) {
    for (const auto& s : trace.stamps) {
        if (s.text == text) return &s;
    }
    return nullptr;
}

// Records the key text lines `draw` stamps onto a key surface (a fresh one unless given).
template <class Draw>
KeyTextTrace traced(Draw draw, KeySurface* surface = nullptr) {
    KeyTextTrace trace;
    KeyTextTrace::Installation install(trace);
    KeySurface local;
    draw((surface ? *surface : local).canvas());
    return trace;
}

}  // namespace vazadar::test
