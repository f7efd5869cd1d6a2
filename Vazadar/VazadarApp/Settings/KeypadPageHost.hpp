#pragma once
// What the Keypad settings page reads of the application and the operations it calls: the
// keypad's takeover state, live preview and name, the sessions and topics, and takeover,
// identify, preview clients and topic preferences. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "VazadarContracts/Device/TakeoverState.hpp"
#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Topics/TopicCatalog.hpp"
#include "VazadarContracts/Topics/TopicPreferences.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"

namespace vazadar {

class KeypadPageHost {
public:
    virtual ~KeypadPageHost() = default;

    // The user defaults the page reads and writes.
    virtual std::shared_ptr<PreferencesStore> defaults() const = 0;
    virtual TakeoverState takeover() const = 0;
    // The live key composite, present while the frame loop renders previews.
    virtual PadImageRef preview() const = 0;
    virtual const std::vector<SessionSnapshot>& sessions() const = 0;
    virtual int64_t waitingSessionCount() const = 0;
    // The name the keypad reports; none before it reported one.
    virtual std::optional<std::string> keypadName() const = 0;
    virtual const TopicCatalog& topicCatalog() const = 0;
    // The active topic and the starting topic.
    virtual std::set<std::string> referencedTopicIDs() const = 0;
    // Whether the account service is offered here (the phone card and the Away section).
    virtual bool accountAvailable() const = 0;
    // The key appearance of the current settings, for still pictures.
    virtual Appearance stillAppearance() const = 0;

    // True takes the keypad over, false hands it back.
    virtual void requestTakeover(bool takeOver) = 0;
    virtual void identifyKeys() = 0;
    // Counts a live preview client up or down.
    virtual void setPreviewClient(bool active) = 0;
    virtual void applyTopicPreferences(const TopicPreferences& preferences) = 0;

    // Called after any value above may have changed.
    virtual ObserverID addChangeObserver(std::function<void()> observer) = 0;
    virtual void removeChangeObserver(ObserverID id) = 0;
};

}  // namespace vazadar
