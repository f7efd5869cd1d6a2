#include "VazadarRender/Text/FontSet.hpp"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>

#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarRender/RenderEnvironment.hpp"
#include "VazadarRender/RenderResources.hpp"
#include "VazadarRender/Text/TextLines.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

bool fileExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

int roundedWeight(double weight) {
    if (!std::isfinite(weight)) return 400;
    return saturatingIntegerCast<int>(std::round(std::clamp(weight, 100.0, 1000.0)));
}

std::mutex& registrationMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::set<std::string>& registeredFiles() {
    static auto* files = new std::set<std::string>;
    return *files;
}

}  // namespace

std::optional<std::string> registerFontFile(const fs::path& file) {
    std::lock_guard<std::mutex> lock(registrationMutex());
    std::error_code ec;
    fs::path canonical = fs::canonical(file, ec);
    std::string key = ec ? file.string() : canonical.string();
    if (registeredFiles().count(key) != 0) return std::nullopt;  // already registered
    if (!fileExists(file)) return std::string("The file does not exist.");
    FcConfig* config = FcConfigGetCurrent();
    if (config == nullptr) return std::string("No font configuration is available.");
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()))) {
        return std::string("The font file could not be read.");
    }
    registeredFiles().insert(key);
    noteFontsRegistered();
    return std::nullopt;
}

std::vector<fs::path> FontSet::searchDirectories(const std::optional<fs::path>& preferred) {
    std::vector<fs::path> directories;
    if (preferred) directories.push_back(*preferred);
    for (const char* variable : {"VAZADAR_FONT_DIR", "VAZADAR_FONTS_DIR"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') directories.emplace_back(value);
    }
    ResourceLocations where = ResourceLocations::process();
    for (auto& fonts : RenderResources::programFontDirectories(where)) directories.push_back(std::move(fonts));
    if (where.mainResources) directories.push_back(*where.mainResources / "Fonts");
    if (auto bundle = PhoneRenderResourceBundle::bundle(where)) directories.push_back(*bundle / "Fonts");
    return directories;
}

std::optional<fs::path> FontSet::registerFonts(const std::optional<fs::path>& preferred) {
    std::optional<fs::path> chosen;
    for (const auto& directory : searchDirectories(preferred)) {
        if (RenderResources::hasShippedFonts(directory)) {
            chosen = directory;
            break;
        }
    }
    if (!chosen) return std::nullopt;
    std::vector<fs::path> files{*chosen / std::string(typeface::shippedFontFiles[0]),
                                *chosen / std::string(typeface::shippedFontFiles[1])};
    for (size_t i = 2; i < typeface::shippedFontFiles.size(); ++i) {
        fs::path optional = *chosen / std::string(typeface::shippedFontFiles[i]);
        if (fileExists(optional)) files.push_back(optional);
    }
    for (const auto& file : files) {
        if (auto error = registerFontFile(file)) {
            renderLog(RenderLogLevel::error, "font register failed: " + file.filename().string() + ": " + *error);
        }
    }
    return chosen;
}

FontRef FontSet::googleSansFlex(double size, double weight) {
    double opsz = std::max(std::min(size, 144.0), 6.0);
    return Font::make("Google Sans Flex", size, roundedWeight(weight),
                      {{fourCharCode("wght"), weight}, {fourCharCode("opsz"), opsz}});
}

FontRef FontSet::googleSansCode(double size, double weight) {
    return Font::make("Google Sans Code", size, roundedWeight(weight), {{fourCharCode("wght"), weight}});
}

FontRef FontSet::systemFont(bool fixedPitch, double size, double weight) {
    int trait = weight >= 600 ? 600 : weight >= 500 ? 500 : 400;
    return Font::make(fixedPitch ? "monospace" : "sans-serif", size, trait);
}

FontRef FontSet::monoFont(std::optional<TypefacePreset> typeface, bool shipped, double size, double weight) {
    if (!shipped) return systemFont(true, size, weight);
    if (typeface) {
        if (auto font = presetFont(*typeface, size, weight)) return *font;
        return systemFont(*typeface == TypefacePreset::googleSansCode, size, weight);
    }
    return googleSansCode(size, weight);
}

FontSet::FontSet(const std::optional<fs::path>& fontDirectory, std::optional<TypefacePreset> typeface) {
    std::optional<fs::path> registered = registerFonts(fontDirectory);
    bool shipped = false;
    if (typeface) {
        shipped = registered.has_value() && presetFont(*typeface, 13, 600).has_value();
        usesFixedAdvance = *typeface == TypefacePreset::googleSansCode;
    } else {
        shipped = registered.has_value() && googleSansFlex(13, 600)->loadedFamily() == "Google Sans Flex" &&
                  googleSansCode(10, 400)->loadedFamily() == "Google Sans Code";
        usesFixedAdvance = true;
    }
    isBundled = shipped;

    auto text = [&](double size, double weight) -> FontRef {
        if (shipped && typeface) {
            if (auto font = presetFont(*typeface, size, weight)) return *font;
            return systemFont(false, size, weight);
        }
        if (shipped) return googleSansFlex(size, weight);
        return systemFont(false, size, weight);
    };
    auto monoRole = [&](double size, double weight) { return monoFont(typeface, shipped, size, weight); };

    name = text(15, 600);
    head = text(14.5, 600);
    mono = monoRole(12, 400);
    monoMed = monoRole(13, 500);
    stream = monoRole(13.5, 400);
    hubBig = text(36, 500);
    hubSmall = text(13, 500);
    hubTight = text(12, 500);
    hubCount = text(11, 500);
    hubFloor = text(10.5, 500);
    focusName = text(19, 600);
    focusBig = monoRole(24, 500);
    focusHead = text(19, 600);
    focusTimer = monoRole(20, 500);
    focusStream = monoRole(14.5, 400);
    glyph = text(12, 700);
    questionDigit = monoRole(12, 600);
    questionBadge = text(17, 700);
    questionBadgeRO = text(22, 700);

    const RGBAColor white{1, 1, 1, 1};
    monoAdvance = TextLines::line("0000000000", mono, white, true)->width() / 10;
    streamAdvance = TextLines::line("0000000000", stream, white, true)->width() / 10;
    focusStreamAdvance = TextLines::line("0000000000", focusStream, white, true)->width() / 10;

    if (shipped) {
        renderLog(RenderLogLevel::info, "fonts: Google Sans Flex/Code from " + registered->string());
    } else {
        std::string tried;
        for (const auto& directory : searchDirectories(fontDirectory)) {
            if (!tried.empty()) tried += ", ";
            tried += directory.string();
        }
        renderLog(RenderLogLevel::error, "fonts: Google Sans Flex/Code not found (tried " + tried + "); using system fonts");
    }
}

FontSetRef FontSet::make(const std::optional<fs::path>& fontDirectory, std::optional<TypefacePreset> typeface) {
    return std::make_shared<const FontSet>(fontDirectory, typeface);
}

}  // namespace vazadar
