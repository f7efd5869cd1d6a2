#pragma once
// A font of the render module: a family, a size in points, a weight and variation axis
// values. Immutable and shared between threads; each thread resolves it through its own
// Pango font map. Identity (the object's address) matters to the text line cache.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoContext PangoContext;

namespace vazadar {

class Font;
using FontRef = std::shared_ptr<const Font>;

class Font {
public:
    // Axis tags as four-character codes with their values.
    using Axes = std::vector<std::pair<uint32_t, double>>;

    static FontRef make(std::string family, double size, int weight, Axes axes = {});
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& requestedFamily() const { return family_; }
    double size() const { return size_; }
    int weight() const { return weight_; }
    const Axes& axes() const { return axes_; }
    const PangoFontDescription* description() const { return description_; }

    // The family of the face this font resolves to on the calling thread (fontconfig
    // substitutes another family when the requested one is not registered).
    std::string loadedFamily() const;
    // Whether the resolved face is monospaced.
    bool isFixedPitch() const;

private:
    Font(std::string family, double size, int weight, Axes axes);
    std::string family_;
    double size_;
    int weight_;
    Axes axes_;
    PangoFontDescription* description_ = nullptr;
};

// The calling thread's Pango context (own font map; hint metrics and hinting off, glyph
// positions not rounded). Picks up fonts registered since it was last used.
PangoContext* threadPangoContext();

// Bumps the font generation so that every thread's font map reloads its configuration.
void noteFontsRegistered();

}  // namespace vazadar
