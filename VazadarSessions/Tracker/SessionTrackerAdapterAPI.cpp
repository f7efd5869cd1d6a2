// The tracker's side of the adapter API: the source's output reaches the state queue and
// the adapter list; the hosting operations go to the API's switch.
#include "VazadarPlatform/Process/OwnLiveProcess.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

namespace vazadar {

void SessionTracker::linkAdapterAPI(const std::shared_ptr<SessionTracker>& self) {
    adapterAPI_ = std::dynamic_pointer_cast<ExternalAdapterSource>(adapterSource_);
    if (!adapterAPI_) return;
    adapterAPIHost_ = std::make_unique<AdapterAPIHost>(
        adapterAPI_,
        [t = self.get()]() -> std::optional<HookEndpoint> {
            std::lock_guard lock(t->publishLock_);
            return t->hookEndpoint_;
        },
        currentProcessID());
    std::weak_ptr<SessionTracker> weak = self;
    adapterAPI_->setOnChange([weak](const ExternalAdapterSource::Output& output) {
        auto tracker = weak.lock();
        if (!tracker) return;
        tracker->postWeak(weak, [output](SessionTracker& t) {
            t.externalSessions_ = output.sessions;
            t.schedulePublish();
            t.adapterAPIHost_->adaptersChanged(output.adapters);
        });
    });
}

std::expected<void, AdapterAPIError> SessionTracker::setAdapterAPIEnabled(bool enabled, const std::filesystem::path& discoveryFile) {
    std::lock_guard lifecycle(lifecycleLock_);
    if (!adapterAPIHost_) return std::unexpected(AdapterAPIError{"the tracker has no adapter API source"});
    return adapterAPIHost_->setAdapterAPIEnabled(enabled, discoveryFile);
}

std::expected<void, AdapterAPIError> SessionTracker::rotateAdapterAPIToken() {
    std::lock_guard lifecycle(lifecycleLock_);
    if (!adapterAPIHost_) return {};
    return adapterAPIHost_->rotateAdapterAPIToken();
}

AdapterAPIStatus SessionTracker::adapterAPIStatus() const {
    std::lock_guard lifecycle(lifecycleLock_);
    return adapterAPIHost_ ? adapterAPIHost_->adapterAPIStatus() : AdapterAPIStatus::off();
}

void SessionTracker::setExternalAdapterPolicy(const std::unordered_set<AgentKind>& allowed,
                                              const std::unordered_set<AgentKind>& disabled,
                                              const std::unordered_map<AgentKind, std::string>& fingerprints) {
    if (adapterAPIHost_) adapterAPIHost_->setExternalAdapterPolicy(allowed, disabled, fingerprints);
}

void SessionTracker::setAgentHues(const std::unordered_map<AgentKind, double>& hues) {
    if (adapterAPIHost_) adapterAPIHost_->setAgentHues(hues);
}

bool SessionTracker::sendTap(const std::string& uid) { return adapterAPIHost_ ? adapterAPIHost_->sendTap(uid) : true; }

std::vector<ExternalAdapterInfo> SessionTracker::externalAdapters() const {
    return adapterAPIHost_ ? adapterAPIHost_->externalAdapters() : std::vector<ExternalAdapterInfo>{};
}

std::optional<AdapterAPIHosting::AdaptersObserver> SessionTracker::onExternalAdaptersChange() const {
    return adapterAPIHost_ ? adapterAPIHost_->onExternalAdaptersChange() : std::nullopt;
}

void SessionTracker::setOnExternalAdaptersChange(std::optional<AdaptersObserver> observer) {
    if (adapterAPIHost_) adapterAPIHost_->setOnExternalAdaptersChange(std::move(observer));
}

void SessionTracker::modifyOnExternalAdaptersChange(const std::function<void(std::optional<AdaptersObserver>&)>& update) {
    if (adapterAPIHost_) adapterAPIHost_->modifyOnExternalAdaptersChange(update);
}

}  // namespace vazadar
