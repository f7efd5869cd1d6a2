#include "VazadarDevice/Writer/HandoverImages.hpp"

#include <cairo.h>

#include "VazadarContracts/Device/KeypadGeometry.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"

namespace vazadar {

namespace {
void setColour(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}
}  // namespace

std::optional<std::vector<uint8_t>> makeHandoverKeyImage(const std::string& text) {
    constexpr int size = static_cast<int>(KeypadGeometry::keySize);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    const auto& palette = OrbPalette::reference();
    cairo_t* cr = cairo_create(surface);
    setColour(cr, palette.bg);
    cairo_rectangle(cr, 0, 0, size, size);
    cairo_fill(cr);
    if (!text.empty()) {
        cairo_select_font_face(cr, "Helvetica", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 13);
        cairo_font_extents_t font;
        cairo_font_extents(cr, &font);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        const double x = (size - extents.x_advance) * 0.5;
        // Baseline measured from the bottom edge, as in a lower-left-origin bitmap.
        const double baselineFromBottom = font.descent + (size - font.ascent - font.descent) * 0.5;
        setColour(cr, palette.textDim);
        cairo_move_to(cr, x, size - baselineFromBottom);
        cairo_show_text(cr, text.c_str());
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto jpeg = encodeJPEG(cairo_image_surface_get_data(surface), size, size, cairo_image_surface_get_stride(surface), 78);
    cairo_surface_destroy(surface);
    return jpeg;
}

const std::vector<KeyImage>& handoverFrameImages() {
    static const std::vector<KeyImage> images = [] {
        std::vector<KeyImage> list;
        auto plain = makeHandoverKeyImage("");
        auto logi = makeHandoverKeyImage("logi");
        if (!plain || !logi) return list;
        for (int64_t k = 0; k < 9; ++k) list.push_back(k == 4 ? KeyImage{k, *logi, -2} : KeyImage{k, *plain, -1});
        return list;
    }();
    return images;
}

}  // namespace vazadar
