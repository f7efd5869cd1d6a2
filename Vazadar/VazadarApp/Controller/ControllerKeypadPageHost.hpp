#pragma once
// The Keypad settings page's view of the application controller.
#include <memory>

#include "Vazadar/VazadarApp/Settings/KeypadPageHost.hpp"

namespace vazadar {

class AppController;

class ControllerKeypadPageHost final : public KeypadPageHost {
public:
    explicit ControllerKeypadPageHost(std::shared_ptr<AppController> controller) : controller_(std::move(controller)) {}

    std::shared_ptr<PreferencesStore> defaults() const override;
    TakeoverState takeover() const override;
    PadImageRef preview() const override;
    const std::vector<SessionSnapshot>& sessions() const override;
    int64_t waitingSessionCount() const override;
    std::optional<std::string> keypadName() const override;
    const TopicCatalog& topicCatalog() const override;
    std::set<std::string> referencedTopicIDs() const override;
    bool accountAvailable() const override;
    Appearance stillAppearance() const override;
    void requestTakeover(bool takeOver) override;
    void identifyKeys() override;
    void setPreviewClient(bool active) override;
    void applyTopicPreferences(const TopicPreferences& preferences) override;
    ObserverID addChangeObserver(std::function<void()> observer) override;
    void removeChangeObserver(ObserverID id) override;

private:
    std::shared_ptr<AppController> controller_;
};

}  // namespace vazadar
