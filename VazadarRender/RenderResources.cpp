#include "VazadarRender/RenderResources.hpp"

#include <cstdlib>
#include <system_error>

#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool fileExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

fs::path executableDirectory() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return fs::current_path(ec);
    return exe.parent_path();
}

}  // namespace

ResourceLocations ResourceLocations::process() {
    ResourceLocations where;
    where.mainBundle = executableDirectory();
    fs::path installed = where.mainBundle.parent_path() / "share" / "vazadar";
    if (isDirectory(installed)) {
        where.mainResources = installed;
    }
#ifdef VAZADAR_RESOURCES_SOURCE_DIR
    else if (isDirectory(VAZADAR_RESOURCES_SOURCE_DIR)) {
        where.mainResources = fs::path(VAZADAR_RESOURCES_SOURCE_DIR);  // development build
    }
#endif
    where.codeResources = where.mainResources;
    where.codeBundle = where.mainBundle;
    return where;
}

namespace PhoneRenderResourceBundle {

std::vector<fs::path> candidateURLs(const ResourceLocations& where) {
    std::vector<fs::path> places;
    if (where.mainResources) places.push_back(*where.mainResources);
    places.push_back(where.mainBundle);
    if (where.codeResources) places.push_back(*where.codeResources);
    places.push_back(where.codeBundle);
    places.push_back(where.codeBundle.parent_path());
    for (auto& p : places) p /= std::string(bundleName);
    return places;
}

std::optional<fs::path> bundle(const ResourceLocations& where) {
    for (const auto& candidate : candidateURLs(where)) {
        if (isDirectory(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace PhoneRenderResourceBundle

namespace RenderResources {

bool hasShippedFonts(const fs::path& directory) {
    if (!fileExists(directory / std::string(requiredFontFiles[0]))) return false;
    return fileExists(directory / std::string(requiredFontFiles[1]));
}

std::vector<fs::path> programFontDirectories(const ResourceLocations& where) {
    const fs::path prefix = where.mainBundle.parent_path();
    return {prefix / "share" / "vazadar" / "fonts", prefix / "stage" / "share" / "vazadar" / "fonts"};
}

fs::path fontDirectory(const ResourceLocations& where) {
    for (const auto& fonts : programFontDirectories(where))
        if (hasShippedFonts(fonts)) return fonts;
    if (where.mainResources) {
        fs::path fonts = *where.mainResources / "Fonts";
        if (hasShippedFonts(fonts)) return fonts;
    }
    if (auto bundle = PhoneRenderResourceBundle::bundle(where)) {
        fs::path fonts = *bundle / "Fonts";
        if (hasShippedFonts(fonts)) return fonts;
    }
    return (where.mainResources ? *where.mainResources : where.mainBundle) / "Fonts";
}

std::optional<std::string> iconPNG(std::string_view name, const ResourceLocations& where) {
    std::vector<fs::path> directories;
    if (where.mainResources) directories.push_back(*where.mainResources);
    if (auto bundle = PhoneRenderResourceBundle::bundle(where)) directories.push_back(*bundle);
    for (const auto& directory : directories) {
        fs::path file = directory / "Icons" / (std::string(name) + ".png");
        if (!fileExists(file)) continue;
        auto bytes = readRegularFile(file, ReadOptions{iconFileLimit, false});
        if (bytes) return std::move(*bytes);
    }
    return std::nullopt;
}

std::unordered_map<AgentKind, std::vector<uint8_t>> providerIconPNGs(const ResourceLocations& where) {
    std::unordered_map<AgentKind, std::vector<uint8_t>> icons;
    for (const AgentKind& kind : {AgentKind::claudeCode, AgentKind::codex, AgentKind::antigravity, AgentKind::zcode,
                                  AgentKind::kimiCode}) {
        if (auto png = iconPNG(kind.rawValue, where)) icons.emplace(kind, std::vector<uint8_t>(png->begin(), png->end()));
    }
    return icons;
}

}  // namespace RenderResources

std::optional<fs::path> fontCacheDirectory() {
    const char* cache = std::getenv("VAZADAR_FONT_CACHE");
    if (cache != nullptr && *cache != '\0') return fs::path(cache) / "fonts";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return fs::path(home) / ".cache" / "vazadar-fonts" / "fonts";
    return std::nullopt;
}

}  // namespace vazadar
