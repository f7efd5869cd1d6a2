#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/RelayClientConnecting.hpp"

namespace vazadar {

class InertRelayClient final : public RelayClientConnecting {
public:
    void sendHostRegister() override;
    void reconnect(const std::string& reason) override;
    void stop() override;
};

}  // namespace vazadar
