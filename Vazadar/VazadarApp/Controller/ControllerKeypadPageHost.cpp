#include "Vazadar/VazadarApp/Controller/ControllerKeypadPageHost.hpp"

#include "Vazadar/VazadarApp/Controller/AppController.hpp"

namespace vazadar {

std::shared_ptr<PreferencesStore> ControllerKeypadPageHost::defaults() const { return controller_->prefs().defaults; }
TakeoverState ControllerKeypadPageHost::takeover() const { return controller_->takeover(); }
PadImageRef ControllerKeypadPageHost::preview() const { return controller_->preview(); }
const std::vector<SessionSnapshot>& ControllerKeypadPageHost::sessions() const { return controller_->sessions(); }
int64_t ControllerKeypadPageHost::waitingSessionCount() const { return controller_->waitingSessionCount(); }

std::optional<std::string> ControllerKeypadPageHost::keypadName() const {
    const auto identity = controller_->device()->identity();
    if (!identity) return std::nullopt;
    return identity->name;
}

const TopicCatalog& ControllerKeypadPageHost::topicCatalog() const { return controller_->topicCatalog(); }

std::set<std::string> ControllerKeypadPageHost::referencedTopicIDs() const {
    return controller_->topicNavigation().referencedTopicIDs();
}

bool ControllerKeypadPageHost::accountAvailable() const { return controller_->accountAvailable(); }

Appearance ControllerKeypadPageHost::stillAppearance() const {
    return controller_->makeFrameTuning().appearance(Appearance::standard());
}

void ControllerKeypadPageHost::requestTakeover(bool takeOver) { controller_->requestTakeover(takeOver); }
void ControllerKeypadPageHost::identifyKeys() { controller_->identifyKeys(); }
void ControllerKeypadPageHost::setPreviewClient(bool active) { controller_->setPreviewClient(active); }

void ControllerKeypadPageHost::applyTopicPreferences(const TopicPreferences& preferences) {
    controller_->applyTopicPreferences(preferences);
}

ObserverID ControllerKeypadPageHost::addChangeObserver(std::function<void()> observer) {
    return controller_->addChangeObserver(std::move(observer));
}

void ControllerKeypadPageHost::removeChangeObserver(ObserverID id) { controller_->removeChangeObserver(id); }

}  // namespace vazadar
