#pragma once
// The first row of the Keypad page: the keypad card and, where the phone pad is offered, the
// phone card beside it. While the row is on screen the page is a client of the live keypad
// preview; the card of the device the window was opened for carries a gold border.
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "Vazadar/VazadarApp/Settings/KeypadPageHost.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"

namespace vazadar {

class DeviceCard;
class KeypadCard;

class KeypadDeviceRow final : public QWidget {
public:
    KeypadDeviceRow(std::shared_ptr<KeypadPageHost> host, bool still, std::vector<SessionSnapshot> samples,
                    std::optional<bool> phoneCardShown, QWidget* parent = nullptr);
    ~KeypadDeviceRow() override;

    void refresh();
    void setFocusedDevice(std::optional<SettingsDeviceFocus> device);
    KeypadCard* keypadCard() const { return keypad_; }
    DeviceCard* phoneCard() const { return phone_; }
    bool previewClient() const { return previewClient_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setPreviewClient(bool active);

    std::shared_ptr<KeypadPageHost> host_;
    std::optional<bool> phoneCardShown_;
    KeypadCard* keypad_;
    DeviceCard* phone_;
    bool previewClient_ = false;
};

}  // namespace vazadar
