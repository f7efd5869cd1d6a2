#include "VazadarContracts/Services/Inert/InertRelayClient.hpp"

namespace vazadar {

void InertRelayClient::sendHostRegister() {}
void InertRelayClient::reconnect(const std::string&) {}
void InertRelayClient::stop() {}

}  // namespace vazadar
