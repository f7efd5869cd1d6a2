#include "VazadarIntegration/Core/StatusHookEnvironment.hpp"

#include "VazadarPlatform/Files/AppPaths.hpp"

namespace vazadar {

StatusHookEnvironment StatusHookEnvironment::standard() {
    StatusHookEnvironment out;
    out.home = AppPaths::home();
    out.supportDirectory = AppPaths::applicationSupport();
    return out;
}

}  // namespace vazadar
