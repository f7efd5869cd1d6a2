#pragma once
// The tracker's switch of the adapter API: its token, the discovery file, its status, the
// user's adapter policy and hues, taps for adapter sessions and the list of known adapters.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarSessions/Adapter/AdapterAPIError.hpp"
#include "VazadarSessions/Adapter/AdapterAPIStatus.hpp"
#include "VazadarSessions/Sources/Adapter/ExternalAdapterInfo.hpp"

namespace vazadar {

class AdapterAPIHosting {
public:
    using AdaptersObserver = std::function<void(const std::vector<ExternalAdapterInfo>&)>;

    virtual ~AdapterAPIHosting() = default;

    virtual std::expected<void, AdapterAPIError> setAdapterAPIEnabled(bool enabled,
                                                                      const std::filesystem::path& discoveryFile) = 0;
    virtual std::expected<void, AdapterAPIError> rotateAdapterAPIToken() = 0;
    virtual AdapterAPIStatus adapterAPIStatus() const = 0;
    virtual void setExternalAdapterPolicy(const std::unordered_set<AgentKind>& allowed,
                                          const std::unordered_set<AgentKind>& disabled,
                                          const std::unordered_map<AgentKind, std::string>& fingerprints) = 0;
    virtual void setAgentHues(const std::unordered_map<AgentKind, double>& hues) = 0;
    // True when the ordinary opening of the session should still run.
    virtual bool sendTap(const std::string& uid) = 0;
    virtual std::vector<ExternalAdapterInfo> externalAdapters() const = 0;
    virtual std::optional<AdaptersObserver> onExternalAdaptersChange() const = 0;
    virtual void setOnExternalAdaptersChange(std::optional<AdaptersObserver> observer) = 0;
    virtual void modifyOnExternalAdaptersChange(const std::function<void(std::optional<AdaptersObserver>&)>& update) = 0;
};

}  // namespace vazadar
