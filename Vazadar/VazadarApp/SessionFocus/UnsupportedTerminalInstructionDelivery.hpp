#pragma once
// No terminal back end: every delivery answers unsupported.
#include "Vazadar/VazadarApp/SessionFocus/TerminalInstructionDelivering.hpp"

namespace vazadar {

class UnsupportedTerminalInstructionDelivery final : public TerminalInstructionDelivering {
public:
    TerminalInstructionOutcome send(const std::string&, std::optional<int32_t>, const std::optional<std::string>&,
                                    const std::optional<std::string>&, const std::optional<std::string>&) override {
        return TerminalInstructionOutcome::unsupported;
    }
};

}  // namespace vazadar
