#pragma once
// Where the render module's shipped resources are: the resource bundle, the fonts folder
// and the provider icons of the built-in agents. Nothing is cached; every call looks again.
#include <filesystem>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"

namespace vazadar {

// The places the platform layer knows: the application's resource folder (the install
// prefix's share/vazadar, or the source tree's resources folder in a development build) and
// the folder of the executable. The render module is linked into the executable, so its
// code bundle is the main bundle.
struct ResourceLocations {
    std::optional<std::filesystem::path> mainResources;
    std::filesystem::path mainBundle;
    std::optional<std::filesystem::path> codeResources;
    std::filesystem::path codeBundle;

    static ResourceLocations process();
};

namespace PhoneRenderResourceBundle {
inline constexpr std::string_view bundleName = "Vazadar_VazadarPhoneRender.bundle";
std::vector<std::filesystem::path> candidateURLs(const ResourceLocations& where = ResourceLocations::process());
// The first candidate that is a directory; its resource folder is the directory itself.
std::optional<std::filesystem::path> bundle(const ResourceLocations& where = ResourceLocations::process());
}  // namespace PhoneRenderResourceBundle

namespace RenderResources {
inline constexpr std::string_view requiredFontFiles[2] = {"GoogleSansFlex[GRAD,ROND,opsz,slnt,wdth,wght].ttf",
                                                          "GoogleSansCode[wght].ttf"};
bool hasShippedFonts(const std::filesystem::path& directory);
// The fonts that travel with the program, beside it: installed in <prefix>/share/vazadar/fonts,
// staged by the build in <build>/stage/share/vazadar/fonts.
std::vector<std::filesystem::path> programFontDirectories(const ResourceLocations& where = ResourceLocations::process());
// The first of the program's folders, the resources' "Fonts" and the render bundle's
// "Fonts" that holds both required files.
std::filesystem::path fontDirectory(const ResourceLocations& where = ResourceLocations::process());
// Icon files larger than this are not read.
inline constexpr size_t iconFileLimit = 1 << 20;
std::optional<std::string> iconPNG(std::string_view name, const ResourceLocations& where = ResourceLocations::process());
std::unordered_map<AgentKind, std::vector<uint8_t>> providerIconPNGs(const ResourceLocations& where = ResourceLocations::process());
}  // namespace RenderResources

// The folder scripts/install-deps downloads the fonts to, which the build copies them from:
// ${VAZADAR_FONT_CACHE:-$HOME/.cache/vazadar-fonts}/fonts. The program does not read it.
std::optional<std::filesystem::path> fontCacheDirectory();

}  // namespace vazadar
