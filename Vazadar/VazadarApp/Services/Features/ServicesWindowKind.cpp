#include "Vazadar/VazadarApp/Services/Features/ServicesWindowKind.hpp"

namespace vazadar {

std::string_view toString(ServicesWindowKind kind) {
    switch (kind) {
        case ServicesWindowKind::sharedMemory: return "sharedMemory";
        case ServicesWindowKind::crosstalk: return "crosstalk";
        case ServicesWindowKind::spawn: return "spawn";
        case ServicesWindowKind::connections: return "connections";
    }
    return "sharedMemory";
}

std::optional<ServicesWindowKind> servicesWindowKindFromString(std::string_view text) {
    for (auto kind : allServicesWindowKinds)
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

std::string ServicesWindowKinds::title(ServicesWindowKind kind) {
    switch (kind) {
        case ServicesWindowKind::sharedMemory: return "Shared Memory";
        case ServicesWindowKind::crosstalk: return "Crosstalk";
        case ServicesWindowKind::spawn: return "Spawn";
        case ServicesWindowKind::connections: return "Connections";
    }
    return {};
}

std::string ServicesWindowKinds::caption(ServicesWindowKind kind) {
    switch (kind) {
        case ServicesWindowKind::sharedMemory: return "Projects, sources, search and revocation.";
        case ServicesWindowKind::crosstalk: return "Sessions, channels and message export.";
        case ServicesWindowKind::spawn: return "Launch approvals, runs and review.";
        case ServicesWindowKind::connections: return {};
    }
    return {};
}

std::string ServicesWindowKinds::windowTitle(ServicesWindowKind kind) { return "Vazadar " + title(kind); }

std::string ServicesWindowKinds::frameKey(ServicesWindowKind kind) {
    return "VazadarServices." + std::string(toString(kind));
}

}  // namespace vazadar
