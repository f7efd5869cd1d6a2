#include "VazadarPlatform/System/ReduceMotionSetting.hpp"

#include "VazadarPlatform/System/DesktopInterfaceSetting.hpp"

namespace vazadar {

namespace {
constexpr const char* animationsKey = "enable-animations";
}  // namespace

bool ReduceMotionSetting::current() { return !DesktopInterfaceSetting::boolean(animationsKey).value_or(true); }

bool ReduceMotionSetting::current(const std::filesystem::path& schemaDirectory) {
    return !DesktopInterfaceSetting::boolean(animationsKey, schemaDirectory).value_or(true);
}

}  // namespace vazadar
