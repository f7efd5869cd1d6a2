#pragma once
// Brings the application that hosts a process to the front: from the process up through its
// parents to the nearest one that shows a top-level window, whose window is then activated.
// Without an X display (a Wayland session, none at all) or without such a window it answers
// false and logs that the session could not be focused.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Vazadar/VazadarApp/SessionFocus/RunningApplication.hpp"

namespace vazadar {

class HostAppActivator {
public:
    using Log = std::function<void(std::string_view)>;
    // Processes examined by a walk, the starting one included.
    static constexpr int walkLimit = 64;

    // `display` empty: $DISPLAY. `log` empty: the application log.
    explicit HostAppActivator(std::string display = {}, Log log = {});

    static std::optional<int32_t> parentProcessID(int32_t pid);

    // The walk from `pid` to the nearest process with a window, activating it.
    bool activateHost(int32_t pid);
    // The nearest process from `pid` upwards that shows a window; nothing past 64 processes,
    // a repeated id, pid 1 or an unreadable parent.
    std::optional<int32_t> hostApplicationPID(int32_t pid);
    // Activates the application's front window.
    bool activate(const RunningApplication& application);

private:
    std::string display_;
    Log log_;
};

}  // namespace vazadar
