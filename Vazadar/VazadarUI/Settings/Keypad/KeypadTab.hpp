#pragma once
// The Keypad page of the settings window: the device row, then the "Sessions", "Rendering" and
// "Keys" sections. Plain settings are stored at once (the application applies every change of
// the stored settings); topic choices go through the application. The page follows the
// application's published state, the stored settings and the window's device focus.
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "Vazadar/VazadarApp/Settings/KeypadPageHost.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "Vazadar/VazadarUI/Tasks/CoalescedCall.hpp"

namespace vazadar {

class KeypadDeviceRow;
class KeypadKeysCard;
class KeypadSessionsCard;
class SettingsMenu;

class KeypadTab final : public QWidget {
public:
    struct Options {
        // Drawn as a still picture of `phoneSamples`.
        bool still = false;
        std::vector<SessionSnapshot> phoneSamples;
        // Forces the phone card on or off; none: while the account service is offered.
        std::optional<bool> phoneCardShown;
        // The device card to mark, followed while the selection changes.
        std::shared_ptr<SettingsSelection> selection;
    };

    KeypadTab(std::shared_ptr<KeypadPageHost> host, Options options, QWidget* parent = nullptr);
    ~KeypadTab() override;

    // Reads the application and the stored settings again.
    void refresh();
    KeypadDeviceRow* deviceRow() const { return deviceRow_; }
    KeypadSessionsCard* sessionsCard() const { return sessions_; }
    SettingsMenu* idleDimMenu() const { return idleDim_; }
    KeypadKeysCard* keysCard() const { return keys_; }

private:
    std::shared_ptr<KeypadPageHost> host_;
    std::shared_ptr<SettingsSelection> selection_;
    KeypadDeviceRow* deviceRow_;
    KeypadSessionsCard* sessions_;
    SettingsMenu* idleDim_;
    KeypadKeysCard* keys_;
    ObserverID hostObserver_ = 0;
    ObserverID selectionObserver_ = 0;
    uint64_t defaultsObserver_ = 0;
    CoalescedCall refreshLater_{this, [this] { refresh(); }};
};

}  // namespace vazadar
