#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"

#include <algorithm>

#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

namespace {

int64_t clampScale(int64_t scale) {
    return std::min(std::max(scale, KeypadExportRendering::minExportScale), KeypadExportRendering::maxExportScale);
}

}  // namespace

FrostedKeypadRenderer::FrostedKeypadRenderer(const Appearance& appearance,
                                             std::optional<std::filesystem::path> fontDirectory,
                                             KeyEncoderFactory encoderFactory)
    : fontDirectory_(std::move(fontDirectory)), resolver_(settings_), pass_(settings_, resolver_, std::move(encoderFactory)) {
    settings_.appearance = appearance;
    settings_.providerIcons = KeyGlyph::icons(appearance.providerIconPNGs);
    settings_.fonts = FontSet::make(fontDirectory_, std::nullopt);
    settings_.brightness = brightnessTable(appearance.brightness);
}

FrostedKeypadRenderer::~FrostedKeypadRenderer() = default;

void FrostedKeypadRenderer::invalidateAll() { pass_.invalidateAll(); }

void FrostedKeypadRenderer::invalidateKeys(const std::vector<int64_t>& keys) { pass_.invalidateKeys(keys); }

void FrostedKeypadRenderer::setAppearance(const Appearance& appearance) {
    Appearance old = settings_.appearance;
    settings_.appearance = appearance;
    if (old == appearance) return;
    if (old.providerIconPNGs != appearance.providerIconPNGs)
        settings_.providerIcons = KeyGlyph::icons(appearance.providerIconPNGs);
    settings_.brightness = brightnessTable(appearance.brightness);
    resolver_.forgetPalettes();
    invalidateAll();
}

void FrostedKeypadRenderer::setHubReduceMotion(bool value) {
    settings_.hubReduceMotion = value;
    pass_.setHubReduceMotion(value);
    invalidateAll();
}

void FrostedKeypadRenderer::setLegacyHubLayout(bool value) {
    if (value == settings_.legacyHubLayout && value == deviceJPEGCompatible_) return;
    settings_.legacyHubLayout = deviceJPEGCompatible_ = value;
    pass_.setCachedJPEGTables(!value);
    invalidateAll();
}

void FrostedKeypadRenderer::setKeypadTypeface(std::optional<TypefacePreset> preset) {
    auto old = keypadTypeface_;
    keypadTypeface_ = preset;
    if (old == preset) return;
    settings_.fonts = FontSet::make(fontDirectory_, preset);
    invalidateAll();
}

void FrostedKeypadRenderer::setOrbFramesWanted(bool value) {
    if (value == orbFramesWanted_) return;
    orbFramesWanted_ = value;
    pass_.setOrbFramesWanted(value);
    if (value) invalidateAll();
}

std::vector<KeyImage> FrostedKeypadRenderer::render(const PadLayout& layout, double time) {
    return pass_.renderFrame(layout, std::nullopt, std::nullopt, false, time).images;
}

std::vector<KeyImage> FrostedKeypadRenderer::render(const PadLayout& layout, const std::optional<DemoLoopClock>& clock,
                                                    double time) {
    return pass_.renderFrame(layout, clock, std::nullopt, false, time).images;
}

std::vector<int64_t> FrostedKeypadRenderer::renderRaster(const PadLayout& layout,
                                                         const std::optional<DemoLoopClock>& clock, double time) {
    return pass_.renderFrame(layout, clock, std::nullopt, true, time).rasters;
}

std::optional<KeyExportImage> FrostedKeypadRenderer::rasterImage(int64_t index) const {
    return pass_.rasterImage(index);
}

std::optional<KeyExportImage> FrostedKeypadRenderer::orbFrame(int64_t column) const { return pass_.orbFrame(column); }

uint64_t FrostedKeypadRenderer::encodeCPUNanoseconds() const { return pass_.encodeCPUNanoseconds(); }

std::map<std::string, double> FrostedKeypadRenderer::stageTimes() const { return pass_.stageTimes(); }

std::map<std::string, uint64_t> FrostedKeypadRenderer::cacheCounters() const { return pass_.cacheCounters(); }

std::vector<KeyExportImage> FrostedKeypadRenderer::exportKeys(const PadLayout& layout, int64_t scale, double time) {
    return exportKeys(layout, scale, std::nullopt, std::nullopt, time);
}

std::vector<KeyExportImage> FrostedKeypadRenderer::exportKeys(const PadLayout& layout, int64_t scale,
                                                              const std::optional<DemoLoopClock>& clock, double time) {
    return exportKeys(layout, scale, clock, std::nullopt, time);
}

std::vector<KeyExportImage> FrostedKeypadRenderer::exportKeys(const PadLayout& layout, int64_t scale,
                                                              const std::optional<DemoLoopClock>& clock,
                                                              std::optional<double> ageTime, double time) {
    return pass_.exportKeys(layout, clampScale(scale), clock, ageTime, time);
}

std::optional<KeyExportImage> FrostedKeypadRenderer::exportKey(const SessionSnapshot& session, double time) {
    return pass_.exportKey(session, time);
}

KeyExportImage FrostedKeypadRenderer::exportPanel(const PadLayout& layout, int64_t scale, double time) {
    return exportPanel(layout, scale, std::nullopt, time);
}

// The keys exported at the scale, placed on the panel with the gaps between them black.
KeyExportImage FrostedKeypadRenderer::exportPanel(const PadLayout& layout, int64_t scale,
                                                  const std::optional<DemoLoopClock>& clock, double time) {
    auto keys = exportKeys(layout, scale, clock, std::nullopt, time);
    int64_t s = keys.empty() ? clampScale(scale) : keys.front().scale;
    int64_t side = FieldGrid::panelSide * s;
    int64_t keySide = FieldGrid::keySide * s;
    std::vector<uint8_t> bytes(static_cast<size_t>(side * side * 4), 0);
    for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
    for (const auto& img : keys) {
        if (!KeypadGeometry::isValidKeyIndex(img.index)) continue;
        int64_t x = (img.index % KeypadGeometry::columns) * KeypadGeometry::pitch * s;
        int64_t y = (img.index / KeypadGeometry::columns) * KeypadGeometry::pitch * s;
        for (int64_t k = 0; k < keySide && k < img.height; ++k)
            std::copy_n(img.rgba.begin() + k * img.bytesPerRow, keySide * 4, bytes.begin() + ((y + k) * side + x) * 4);
    }
    return KeyExportImage{-1, s, side, side, side * 4, std::move(bytes)};
}

namespace KeypadRendererFactory {
KeyEncoderFactory jpegEncoderFactory() {
    return [] { return std::make_shared<KeyJPEGEncoder>(false); };
}
std::unique_ptr<FrostedKeypadRenderer> make(const Appearance& appearance) {
    return std::make_unique<FrostedKeypadRenderer>(appearance, std::nullopt, jpegEncoderFactory());
}
std::unique_ptr<FrostedKeypadRenderer> make(const Appearance& appearance,
                                            std::optional<std::filesystem::path> fontDirectory) {
    return std::make_unique<FrostedKeypadRenderer>(appearance, std::move(fontDirectory), jpegEncoderFactory());
}
}  // namespace KeypadRendererFactory

namespace PhoneRendererFactory {
std::unique_ptr<FrostedKeypadRenderer> make(const Appearance& appearance,
                                            std::optional<std::filesystem::path> fontDirectory) {
    return std::make_unique<FrostedKeypadRenderer>(appearance, std::move(fontDirectory), nullptr);
}
}  // namespace PhoneRendererFactory

}  // namespace vazadar
