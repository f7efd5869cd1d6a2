#include "Vazadar/VazadarApp/Settings/AppShortVersion.hpp"

#include <VazadarAppVersion.h>

namespace vazadar {

std::string appShortVersion() { return shortVersionText(VAZADAR_SHORT_VERSION); }

std::string shortVersionText(std::string_view stamped) {
    if (stamped.empty()) return "dev";
    return std::string(stamped);
}

}  // namespace vazadar
