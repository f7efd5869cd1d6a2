#include "Vazadar/VazadarApp/Controller/ControllerSettingsHost.hpp"

#include "Vazadar/VazadarApp/Controller/AppController.hpp"

namespace vazadar {

bool ControllerSettingsHost::remoteHostsAllowed() const { return controller_->remoteHostsAllowed(); }
bool ControllerSettingsHost::ownerDeveloperMode() const { return controller_->ownerDeveloperMode(); }
bool ControllerSettingsHost::demoAllowed() const { return controller_->demoAllowed(); }
bool ControllerSettingsHost::accountAvailable() const { return controller_->accountAvailable(); }

ObserverID ControllerSettingsHost::addChangeObserver(std::function<void()> observer) {
    return controller_->addChangeObserver(std::move(observer));
}

void ControllerSettingsHost::removeChangeObserver(ObserverID id) { controller_->removeChangeObserver(id); }

}  // namespace vazadar
