#pragma once
// AdapterAPIHosting over one ExternalAdapterSource: makes and keeps the API token, writes the
// discovery file once the hook server listens on a Unix socket, removes it only while it holds
// our token, and keeps the published adapter list. `lifecycle_` guards the token, the file and
// the serving flag; `publish_` guards the adapter list and its observer.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarSessions/Sources/Adapter/ExternalAdapterSource.hpp"
#include "VazadarSessions/Tracker/AdapterAPIHosting.hpp"

namespace vazadar {

class AdapterAPIHost final : public AdapterAPIHosting {
public:
    // `hookEndpoint` reads where the hook server listens now (nothing while it does not).
    AdapterAPIHost(std::shared_ptr<ExternalAdapterSource> source, std::function<std::optional<HookEndpoint>()> hookEndpoint,
                   int32_t pid);

    std::expected<void, AdapterAPIError> setAdapterAPIEnabled(bool enabled, const std::filesystem::path& discoveryFile) override;
    std::expected<void, AdapterAPIError> rotateAdapterAPIToken() override;
    AdapterAPIStatus adapterAPIStatus() const override;
    void setExternalAdapterPolicy(const std::unordered_set<AgentKind>& allowed, const std::unordered_set<AgentKind>& disabled,
                                  const std::unordered_map<AgentKind, std::string>& fingerprints) override;
    void setAgentHues(const std::unordered_map<AgentKind, double>& hues) override;
    bool sendTap(const std::string& uid) override;
    std::vector<ExternalAdapterInfo> externalAdapters() const override;
    std::optional<AdaptersObserver> onExternalAdaptersChange() const override;
    void setOnExternalAdaptersChange(std::optional<AdaptersObserver> observer) override;
    void modifyOnExternalAdaptersChange(const std::function<void(std::optional<AdaptersObserver>&)>& update) override;

    // Tracking started (the hook server listens): writes the discovery file again when a
    // token and a location are kept. Tracking stopped: removes it, keeping token and location.
    void trackingStarted();
    void trackingStopped();
    // The source's latest adapter list; calls the observer when it changed. Never waits for
    // the caller's queue.
    void adaptersChanged(const std::vector<ExternalAdapterInfo>& adapters);

    // 32 secure random bytes as unpadded URL-safe base64 (43 characters).
    static std::optional<std::string> makeToken();

private:
    std::expected<void, AdapterAPIError> serve(const std::string& token, const std::filesystem::path& file);
    void removeOwnFile();
    void turnOff();

    std::shared_ptr<ExternalAdapterSource> source_;
    std::function<std::optional<HookEndpoint>()> hookEndpoint_;
    int32_t pid_;

    mutable std::mutex lifecycle_;
    std::optional<std::string> token_;
    std::optional<std::filesystem::path> file_;
    bool serving_ = false;

    mutable std::mutex publish_;
    std::vector<ExternalAdapterInfo> adapters_;
    std::optional<AdaptersObserver> observer_;
};

}  // namespace vazadar
