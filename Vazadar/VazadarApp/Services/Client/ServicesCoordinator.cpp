#include "Vazadar/VazadarApp/Services/Client/ServicesCoordinator.hpp"

#include "Vazadar/VazadarApp/Services/Client/ServicesClient.hpp"
#include "Vazadar/VazadarApp/Services/Client/ServicesFactsBox.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"

namespace vazadar {

ServicesCoordinator::ServicesCoordinator(Dependencies dependencies)
    : deps_(std::move(dependencies)), facts_(std::make_shared<ServicesFactsBox>()) {}

ServicesCoordinator::~ServicesCoordinator() = default;

ServicesHelperLauncher* ServicesCoordinator::launcher() {
    if (!launcher_ && deps_.servicesDirectory)
        launcher_ = std::make_unique<ServicesHelperLauncher>(deps_.installPrefix, *deps_.servicesDirectory,
                                                             ServicesClient::productVersion(), deps_.timing);
    return launcher_.get();
}

std::shared_ptr<ServicesClient> ServicesCoordinator::control() {
    if (!control_) control_ = ServicesClient::makeDefault(deps_.main, facts_);
    return control_;
}

void ServicesCoordinator::synchronise(const ServicesFacts& facts, bool started, bool fromInstall) {
    const bool changed = facts_->store(facts);
    if (!started) return;
    if (fromInstall) ensureRunning();
    if (changed) configure(control(), facts);
}

void ServicesCoordinator::ensureRunning() {
    auto* keeper = launcher();
    if (!keeper) return;
    keeper->ensureRunning([log = deps_.log](std::string message) {
        if (log) log("services: " + message);
    });
}

void ServicesCoordinator::configure(const std::shared_ptr<ServicesClient>& client, const ServicesFacts& facts,
                                    std::function<void()> done) {
    client->call("service.configure", ServicesClient::configurePayload(facts),
                 [done = std::move(done)](ServicesClient::Result) {
                     if (done) done();
                 });
}

}  // namespace vazadar
