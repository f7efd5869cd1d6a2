#pragma once
// A Keypad page host whose values are set by hand: pages built without an application
// controller (pictures and the settings window before its controller exists). Its operations
// only count the preview clients and store topic preferences.
#include <algorithm>
#include <utility>

#include "Vazadar/VazadarApp/Settings/KeypadPageHost.hpp"

namespace vazadar {

struct FixedKeypadPageValues {
    TakeoverState takeover = TakeoverState::disconnected();
    PadImageRef preview;
    std::vector<SessionSnapshot> sessions;
    std::optional<std::string> keypadName;
    TopicCatalog topicCatalog;
    bool accountAvailable = false;
    Appearance appearance = Appearance::standard();
};

class FixedKeypadPageHost final : public KeypadPageHost {
public:
    using Values = FixedKeypadPageValues;

    FixedKeypadPageHost(std::shared_ptr<PreferencesStore> defaults, Values values)
        : defaults_(std::move(defaults)), values_(std::move(values)) {}

    std::shared_ptr<PreferencesStore> defaults() const override { return defaults_; }
    TakeoverState takeover() const override { return values_.takeover; }
    PadImageRef preview() const override { return values_.preview; }
    const std::vector<SessionSnapshot>& sessions() const override { return values_.sessions; }
    int64_t waitingSessionCount() const override {
        return std::count_if(values_.sessions.begin(), values_.sessions.end(),
                             [](const SessionSnapshot& s) { return isWaiting(s.activity); });
    }
    std::optional<std::string> keypadName() const override { return values_.keypadName; }
    const TopicCatalog& topicCatalog() const override { return values_.topicCatalog; }
    std::set<std::string> referencedTopicIDs() const override {
        const auto stored = TopicPreferences::load(*defaults_);
        return {"all", stored.startingTopicID};
    }
    bool accountAvailable() const override { return values_.accountAvailable; }
    Appearance stillAppearance() const override { return values_.appearance; }

    void requestTakeover(bool) override {}
    void identifyKeys() override {}
    void setPreviewClient(bool active) override { previewClients_ = std::max<int64_t>(previewClients_ + (active ? 1 : -1), 0); }
    void applyTopicPreferences(const TopicPreferences& preferences) override {
        if (preferences.save(*defaults_)) observers_.notify();
    }
    ObserverID addChangeObserver(std::function<void()> observer) override { return observers_.add(std::move(observer)); }
    void removeChangeObserver(ObserverID id) override { observers_.remove(id); }

    int64_t previewClients() const { return previewClients_; }

private:
    std::shared_ptr<PreferencesStore> defaults_;
    Values values_;
    int64_t previewClients_ = 0;
    ObserverList<> observers_;
};

}  // namespace vazadar
