#pragma once
// Text of several styled runs (font, colour, slant, inline-code mark) set as one line with
// Pango, wrapped at Pango's breaks or cut at the end with "…". Pango has no custom attributes,
// so the inline-code ranges travel beside the layout. Belongs to the thread that made it.
#include <cairo.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VazadarRender/Drawing/RGBAColor.hpp"
#include "VazadarRender/Text/Font.hpp"

typedef struct _PangoLayout PangoLayout;

namespace vazadar {

struct FocusRichText {
    struct Run {
        size_t start = 0, end = 0;  // UTF-8 byte range
        FontRef font;
        RGBAColor colour;
        bool italic = false;
        bool inlineCode = false;
    };
    std::string text;
    std::vector<Run> runs;

    // Appends text in one style.
    void append(std::string_view piece, const FontRef& font, RGBAColor colour, bool italic = false,
                bool inlineCode = false);
    // The bytes [from, to) with their runs.
    FocusRichText slice(size_t from, size_t to) const;
    // The text with "…" added at the start or end in the style of the neighbouring run.
    FocusRichText withEllipsis(bool atStart) const;
    // Length in UTF-16 units.
    size_t utf16Length() const;
};

class FocusRichLine;
using FocusRichLineRef = std::shared_ptr<const FocusRichLine>;

class FocusRichLine {
public:
    static FocusRichLineRef make(FocusRichText text);
    // Cut at the end with "…" to fit max(width, 1).
    static FocusRichLineRef truncated(FocusRichText text, double width);
    // The pieces Pango breaks the text into at the width (at least one character each).
    static std::vector<FocusRichText> wrap(const FocusRichText& text, double width);

    ~FocusRichLine();
    FocusRichLine(const FocusRichLine&) = delete;
    FocusRichLine& operator=(const FocusRichLine&) = delete;

    const FocusRichText& text() const { return text_; }
    double width() const { return width_; }
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }

    // Each inline-code range: x of its start and end, and the ascent and descent of its font.
    struct CodeRun {
        double x0 = 0, x1 = 0, ascent = 0, descent = 0;
    };
    std::vector<CodeRun> codeRuns() const;

    // Baseline's left end at (x, baseline) in the context's user space (y down).
    void draw(cairo_t* cr, double x, double baseline) const;

private:
    FocusRichLine(FocusRichText text, PangoLayout* layout);
    FocusRichText text_;
    PangoLayout* layout_;
    double width_ = 0, ascent_ = 0, descent_ = 0;
};

}  // namespace vazadar
