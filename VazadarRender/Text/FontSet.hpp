#pragma once
// The fonts of every key text role, built once for a typeface and shared read-only.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "VazadarRender/Text/Font.hpp"
#include "VazadarRender/Text/TypefacePresetFonts.hpp"

namespace vazadar {

class FontSet;
using FontSetRef = std::shared_ptr<const FontSet>;

class FontSet {
public:
    FontRef name, head, mono, monoMed, stream, hubBig, hubSmall, hubTight, hubCount, focusName, focusBig, focusHead,
        focusTimer, hubFloor, focusStream, glyph, questionDigit, questionBadge, questionBadgeRO;
    double monoAdvance = 0;
    double streamAdvance = 0;
    double focusStreamAdvance = 0;
    bool isBundled = false;
    bool usesFixedAdvance = true;

    // Registers the fonts, fills every role, measures the advances and logs one line.
    explicit FontSet(const std::optional<std::filesystem::path>& fontDirectory = std::nullopt,
                     std::optional<TypefacePreset> typeface = std::nullopt);
    static FontSetRef make(const std::optional<std::filesystem::path>& fontDirectory = std::nullopt,
                           std::optional<TypefacePreset> typeface = std::nullopt);

    // Where the shipped fonts are looked for, in order: the preferred folder,
    // VAZADAR_FONT_DIR, VAZADAR_FONTS_DIR, the fonts beside the program (installed, then
    // staged by the build), the application's resources "Fonts", then the render bundle's "Fonts".
    static std::vector<std::filesystem::path> searchDirectories(const std::optional<std::filesystem::path>& preferred);

    // Registers the fonts of the first search folder holding both required files; returns
    // that folder, or nothing (and registers nothing) when none qualifies.
    static std::optional<std::filesystem::path> registerFonts(const std::optional<std::filesystem::path>& preferred);

    static FontRef googleSansFlex(double size, double weight);
    static FontRef googleSansCode(double size, double weight);
    // The desktop's sans-serif or monospace font with the weight trait (600+, 500+, else regular).
    static FontRef systemFont(bool fixedPitch, double size, double weight);
    static FontRef monoFont(std::optional<TypefacePreset> typeface, bool shipped, double size, double weight);
};

// Registers one font file for the process; already registered files are accepted silently.
// Returns an error description on failure.
std::optional<std::string> registerFontFile(const std::filesystem::path& file);

}  // namespace vazadar
