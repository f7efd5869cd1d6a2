#include "VazadarSessions/Tracker/AdapterAPIHost.hpp"

#include <array>

#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarSessions/Adapter/AdapterAPIDiscovery.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterEventChannel.hpp"

namespace vazadar {

AdapterAPIHost::AdapterAPIHost(std::shared_ptr<ExternalAdapterSource> source,
                               std::function<std::optional<HookEndpoint>()> hookEndpoint, int32_t pid)
    : source_(std::move(source)), hookEndpoint_(std::move(hookEndpoint)), pid_(pid) {}

std::optional<std::string> AdapterAPIHost::makeToken() {
    std::array<unsigned char, 32> bytes{};
    if (!secureRandomBytes(bytes)) return std::nullopt;
    return AdapterEventChannel::tokenText(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void AdapterAPIHost::removeOwnFile() {
    if (serving_ && file_ && token_) AdapterAPIDiscovery::removeIfCurrent(*file_, *token_);
    serving_ = false;
}

void AdapterAPIHost::turnOff() {
    removeOwnFile();
    token_.reset();
    file_.reset();
    source_->setToken(std::nullopt);
}

std::expected<void, AdapterAPIError> AdapterAPIHost::serve(const std::string& token, const std::filesystem::path& file) {
    auto endpoint = hookEndpoint_ ? hookEndpoint_() : std::nullopt;
    if (const auto* socket = endpoint ? endpoint->asUnixSocket() : nullptr) {
        auto written = AdapterAPIDiscovery::publish(file, socket->path, token, pid_);
        if (!written) {
            turnOff();
            return std::unexpected(written.error());
        }
        // A rotation replaced the file in place: the old token's file is gone with it.
        serving_ = true;
    } else {
        removeOwnFile();
    }
    token_ = token;
    file_ = file;
    source_->setToken(token);
    return {};
}

std::expected<void, AdapterAPIError> AdapterAPIHost::setAdapterAPIEnabled(bool enabled, const std::filesystem::path& discoveryFile) {
    std::lock_guard lock(lifecycle_);
    if (!enabled) {
        turnOff();
        return {};
    }
    if (token_ && file_ == discoveryFile) return {};
    removeOwnFile();
    auto token = token_ ? token_ : makeToken();
    if (!token) {
        turnOff();
        return std::unexpected(AdapterAPIError{"no secure random bytes for the token"});
    }
    return serve(*token, discoveryFile);
}

std::expected<void, AdapterAPIError> AdapterAPIHost::rotateAdapterAPIToken() {
    std::lock_guard lock(lifecycle_);
    if (!token_ || !file_) return {};
    auto token = makeToken();
    if (!token) return std::unexpected(AdapterAPIError{"no secure random bytes for the token"});
    return serve(*token, *file_);
}

AdapterAPIStatus AdapterAPIHost::adapterAPIStatus() const {
    std::lock_guard lock(lifecycle_);
    if (!token_ || !file_) return AdapterAPIStatus::off();
    return serving_ ? AdapterAPIStatus::serving(*file_) : AdapterAPIStatus::waitingForSocket();
}

void AdapterAPIHost::trackingStarted() {
    std::lock_guard lock(lifecycle_);
    if (!token_ || !file_) return;
    auto token = *token_;
    auto file = *file_;
    (void)serve(token, file);
}

void AdapterAPIHost::trackingStopped() {
    std::lock_guard lock(lifecycle_);
    removeOwnFile();
}

void AdapterAPIHost::setExternalAdapterPolicy(const std::unordered_set<AgentKind>& allowed,
                                              const std::unordered_set<AgentKind>& disabled,
                                              const std::unordered_map<AgentKind, std::string>& fingerprints) {
    source_->setAccess(allowed, disabled, fingerprints);
}

void AdapterAPIHost::setAgentHues(const std::unordered_map<AgentKind, double>& hues) { source_->setHues(hues); }

bool AdapterAPIHost::sendTap(const std::string& uid) { return source_->tap(uid); }

std::vector<ExternalAdapterInfo> AdapterAPIHost::externalAdapters() const {
    std::lock_guard lock(publish_);
    return adapters_;
}

std::optional<AdapterAPIHosting::AdaptersObserver> AdapterAPIHost::onExternalAdaptersChange() const {
    std::lock_guard lock(publish_);
    return observer_;
}

void AdapterAPIHost::setOnExternalAdaptersChange(std::optional<AdaptersObserver> observer) {
    std::lock_guard lock(publish_);
    observer_ = std::move(observer);
}

void AdapterAPIHost::modifyOnExternalAdaptersChange(const std::function<void(std::optional<AdaptersObserver>&)>& update) {
    std::lock_guard lock(publish_);
    update(observer_);
}

void AdapterAPIHost::adaptersChanged(const std::vector<ExternalAdapterInfo>& adapters) {
    std::optional<AdaptersObserver> observer;
    {
        std::lock_guard lock(publish_);
        if (adapters == adapters_) return;
        adapters_ = adapters;
        observer = observer_;
    }
    if (observer && *observer) (*observer)(adapters);
}

}  // namespace vazadar
