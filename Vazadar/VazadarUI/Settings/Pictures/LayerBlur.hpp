#pragma once
// The blur of a picture layer: a Gaussian of standard deviation `sigma` pixels, approximated
// by three box blurs across and three down, on premultiplied pixels (colours never bleed from
// transparent ones). Edges read as transparent.
#include <QImage>

namespace vazadar::pictures {

struct LayerBlur {
    LayerBlur() = delete;
    // Blurs `layer` (converted to premultiplied ARGB32 first) in place; a sigma below 0.5 does nothing.
    static void apply(QImage& layer, double sigma);
};

}  // namespace vazadar::pictures
