#pragma once
// The services windows, one per kind, in this order.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

enum class ServicesWindowKind { sharedMemory, crosstalk, spawn, connections };

inline constexpr std::array<ServicesWindowKind, 4> allServicesWindowKinds = {
    ServicesWindowKind::sharedMemory, ServicesWindowKind::crosstalk, ServicesWindowKind::spawn,
    ServicesWindowKind::connections};

// "sharedMemory", "crosstalk", "spawn", "connections".
std::string_view toString(ServicesWindowKind kind);
std::optional<ServicesWindowKind> servicesWindowKindFromString(std::string_view text);

struct ServicesWindowKinds {
    ServicesWindowKinds() = delete;
    static std::string title(ServicesWindowKind kind);
    // The line under the title in the pane's "Open" section (empty for connections).
    static std::string caption(ServicesWindowKind kind);
    // "Vazadar " + the title.
    static std::string windowTitle(ServicesWindowKind kind);
    // Where the window's frame is remembered: "VazadarServices." + the raw value.
    static std::string frameKey(ServicesWindowKind kind);
};

}  // namespace vazadar
