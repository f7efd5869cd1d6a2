#pragma once
// Finds the running Kimi Code servers from their instance records and reads the bearer
// token beside them. No state between calls; every discovery reads disk and /proc afresh.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiServerInstance.hpp"

namespace vazadar {

class KimiCodeServerManager {
public:
    static constexpr size_t recordLimit = 65536;
    static constexpr size_t tokenLimit = 4096;

    KimiCodeServerManager(std::filesystem::path home, std::function<Date()> nowProvider);

    std::filesystem::path instancesDirectory() const { return home_ / "server" / "instances"; }
    std::filesystem::path tokenFile() const { return home_ / "server.token"; }

    // Live instances of this user whose process listens on the record's port.
    std::vector<KimiServerInstance> discoverInstances() const;
    std::optional<std::string> readToken() const;
    static std::optional<double> processStartTime(int32_t pid);

private:
    std::filesystem::path home_;
    std::function<Date()> now_;
};

}  // namespace vazadar
