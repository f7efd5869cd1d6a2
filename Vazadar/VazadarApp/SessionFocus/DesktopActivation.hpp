#pragma once
// The desktop's side of bringing a session forward: opening a link with the desktop's opener
// and activating a running application found by identifier.
#include <cstdint>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/SessionFocus/HostAppActivator.hpp"
#include "Vazadar/VazadarApp/SessionFocus/RunningApplications.hpp"
#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

class DesktopActivation {
public:
    DesktopActivation() = delete;

    // Hands the link to xdg-open as one argument; whether it accepted it.
    static bool openLink(const URL& url);
    // The first running application with the identifier whose window could be activated;
    // its process id.
    static std::optional<int32_t> activateRunningApp(const RunningApplications& applications,
                                                     HostAppActivator& activator, const std::string& bundleIdentifier);
};

}  // namespace vazadar
