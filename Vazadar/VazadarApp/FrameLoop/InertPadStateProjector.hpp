#pragma once
#include "Vazadar/VazadarApp/FrameLoop/PadStateProjector.hpp"

namespace vazadar {

// Projects nothing: phones get no pad state from it.
class InertPadStateProjector final : public PadStateProjector {
public:
    std::optional<PadStateOutput> project(const PadStateRequest&) override { return std::nullopt; }
};

}  // namespace vazadar
