#pragma once
#include <cstdint>
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// The state of the hook server: listening (port 0 on a Unix-domain socket), failed, stopped.
struct HookServerState {
    enum class Case { listening, failed, stopped };

    Case kind = Case::stopped;
    uint16_t port = 0;      // listening
    std::string message;    // failed

    static HookServerState listening(uint16_t port) { return HookServerState{Case::listening, port, {}}; }
    static HookServerState failed(std::string message) { return HookServerState{Case::failed, 0, std::move(message)}; }
    static HookServerState stopped() { return HookServerState{}; }

    bool operator==(const HookServerState&) const = default;
};

inline void hashInto(Hasher& h, const HookServerState& v) { h.combineAll(v.kind, v.port, v.message); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::HookServerState);
