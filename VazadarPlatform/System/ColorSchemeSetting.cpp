#include "VazadarPlatform/System/ColorSchemeSetting.hpp"

#include "VazadarPlatform/System/DesktopInterfaceSetting.hpp"

namespace vazadar {

namespace {

constexpr const char* schemeKey = "color-scheme";

bool dark(const std::optional<std::string>& scheme) { return !(scheme == "prefer-light" || scheme == "default"); }

}  // namespace

bool ColorSchemeSetting::prefersDark() { return dark(DesktopInterfaceSetting::string(schemeKey)); }

bool ColorSchemeSetting::prefersDark(const std::filesystem::path& schemaDirectory) {
    return dark(DesktopInterfaceSetting::string(schemeKey, schemaDirectory));
}

}  // namespace vazadar
