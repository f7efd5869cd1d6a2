#pragma once
// What the updater asks before an install: is the user busy with the keypad.
namespace vazadar {

struct UpdateIdleFacts {
    bool pendingInteraction = false;
    bool keyHeld = false;
    bool focusViewOpen = false;
    double keypadIdleSec = 0;
    bool midHandover = false;

    bool operator==(const UpdateIdleFacts&) const = default;
};

}  // namespace vazadar
