#pragma once
// The one point at which a scene stops and waits for the viewer's press.
#include <cstdint>
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct DemoPressGate {
    enum class Kind : uint8_t { approval, question };

    // How long a gate waits for a press, in seconds.
    static constexpr double waitLimit = 20.0;

    Kind kind = Kind::approval;
    double at = 0;    // scene seconds
    std::string uid{};  // the waiting session's uid

    // 0.0 and -0.0 are the same time.
    bool operator==(const DemoPressGate&) const = default;
};

void hashInto(Hasher& h, const DemoPressGate& gate);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::DemoPressGate);
