#include "VazadarSessions/Sources/KimiCode/KimiServerInstance.hpp"

#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"

namespace vazadar {

KimiServerInstance KimiServerInstance::make(std::string serverID, int32_t pid, std::string host, int port,
                                            double startedAt, double heartbeatAt, std::optional<std::string> hostVersion) {
    KimiServerInstance instance{std::move(serverID), pid, std::move(host), port, startedAt, heartbeatAt,
                                std::move(hostVersion), {}};
    instance.owner = deriveOwner(instance.serverID, pid, startedAt, instance.host, port);
    return instance;
}

std::string KimiServerInstance::deriveOwner(const std::string& serverID, int32_t pid, double startedAt,
                                            const std::string& host, int port) {
    std::string text = serverID + "|" + std::to_string(pid) + "|" + formatSeconds(startedAt) + "|" + host + "|" +
                       std::to_string(port);
    return sha256Hex(text);
}

}  // namespace vazadar
