#include "VazadarRender/Text/Font.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "VazadarPlatform/Base/NumberFormat.hpp"

namespace vazadar {

namespace {

std::atomic<uint64_t> fontGeneration{1};

std::string axisTag(uint32_t code) {
    std::string tag;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((code >> shift) & 0xFF);
        if (c != 0) tag.push_back(c);
    }
    return tag;
}

struct ThreadPango {
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    uint64_t generation = 0;

    ~ThreadPango() {
        if (context != nullptr) g_object_unref(context);
        if (map != nullptr) g_object_unref(map);
    }

    PangoContext* get() {
        uint64_t current = fontGeneration.load(std::memory_order_acquire);
        if (map == nullptr) {
            map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
            if (map == nullptr) map = pango_cairo_font_map_new();
            context = pango_font_map_create_context(map);
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
            pango_cairo_context_set_font_options(context, options);
            cairo_font_options_destroy(options);
            pango_cairo_context_set_resolution(context, 72.0);
            pango_context_set_round_glyph_positions(context, FALSE);
            generation = current;
        } else if (generation != current) {
            if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
            pango_context_changed(context);
            generation = current;
        }
        return context;
    }
};

}  // namespace

PangoContext* threadPangoContext() {
    thread_local ThreadPango pango;
    return pango.get();
}

void noteFontsRegistered() { fontGeneration.fetch_add(1, std::memory_order_acq_rel); }

Font::Font(std::string family, double size, int weight, Axes axes)
    : family_(std::move(family)), size_(size), weight_(weight), axes_(std::move(axes)) {
    description_ = pango_font_description_new();
    pango_font_description_set_family(description_, family_.c_str());
    double points = std::isfinite(size_) ? std::clamp(size_, 0.5, 2000.0) : 12.0;
    pango_font_description_set_absolute_size(description_, points * PANGO_SCALE);
    pango_font_description_set_weight(description_, static_cast<PangoWeight>(std::clamp(weight_, 100, 1000)));
    if (!axes_.empty()) {
        std::string variations;
        for (const auto& [code, value] : axes_) {
            if (!variations.empty()) variations.push_back(',');
            variations += axisTag(code);
            variations.push_back('=');
            variations += formatShortest(value);
        }
        pango_font_description_set_variations(description_, variations.c_str());
    }
}

Font::~Font() {
    if (description_ != nullptr) pango_font_description_free(description_);
}

FontRef Font::make(std::string family, double size, int weight, Axes axes) {
    return FontRef(new Font(std::move(family), size, weight, std::move(axes)));
}

std::string Font::loadedFamily() const {
    PangoContext* context = threadPangoContext();
    PangoFont* font = pango_font_map_load_font(pango_context_get_font_map(context), context, description_);
    if (font == nullptr) return {};
    std::string family;
    if (PangoFontDescription* described = pango_font_describe(font)) {
        if (const char* name = pango_font_description_get_family(described)) family = name;
        pango_font_description_free(described);
    }
    g_object_unref(font);
    return family;
}

bool Font::isFixedPitch() const {
    PangoContext* context = threadPangoContext();
    PangoFont* font = pango_font_map_load_font(pango_context_get_font_map(context), context, description_);
    if (font == nullptr) return false;
    bool fixed = false;
    if (PANGO_IS_FC_FONT(font)) {
        FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
        int spacing = FC_PROPORTIONAL;
        if (pattern != nullptr && FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing) == FcResultMatch) {
            fixed = spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
        }
    }
    g_object_unref(font);
    return fixed;
}

}  // namespace vazadar
