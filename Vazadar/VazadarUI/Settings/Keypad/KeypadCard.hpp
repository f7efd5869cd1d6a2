#pragma once
// The Keypad page's keypad card: what the keypad shows right now (the live preview, or a still
// render of sample sessions), the takeover chip, the counts of sessions and waiting ones, and
// the buttons that take the keypad over, release it or identify its keys.
#include <memory>
#include <vector>

#include "Vazadar/VazadarApp/Settings/KeypadCardState.hpp"
#include "Vazadar/VazadarApp/Settings/KeypadPageHost.hpp"
#include "Vazadar/VazadarUI/Kit/DeviceCard.hpp"

namespace vazadar {

class KitText;
class SettingsButton;
namespace pictures {
class KeypadDevice;
class DeviceSlot;
}  // namespace pictures

class KeypadCard final : public DeviceCard {
public:
    // `still`: the picture is a render of `samples` in the current key appearance.
    KeypadCard(std::shared_ptr<KeypadPageHost> host, bool still, std::vector<SessionSnapshot> samples,
               QWidget* parent = nullptr);

    // Reads the host again.
    void refresh();
    const KeypadCardState& state() const { return state_; }
    pictures::KeypadDevice* picture() const { return picture_; }
    KitText* caption() const { return caption_; }
    KitText* counts() const { return counts_; }
    KitText* explanation() const { return explanation_; }
    SettingsButton* primaryButton() const { return primary_; }
    SettingsButton* identifyButton() const { return identify_; }

protected:
    bool event(QEvent* event) override;

private:
    QColor dotColour() const;

    std::shared_ptr<KeypadPageHost> host_;
    bool still_;
    std::vector<SessionSnapshot> samples_;
    PadImageRef stillImage_;
    KeypadCardState state_;
    pictures::DeviceSlot* slot_;
    pictures::KeypadDevice* picture_;
    KitText* caption_;
    KitText* counts_;
    KitText* explanation_;
    SettingsButton* primary_;
    SettingsButton* identify_;
};

}  // namespace vazadar
