#pragma once
// The "Keys" card of the Keypad page: what a session key press does, the link an empty key
// opens (checked as it is typed, stored only when valid), what the keypad shows while the
// computer is locked, and the hints about holding keys and about sleep.
#include <memory>

#include "Vazadar/VazadarApp/Settings/EmptyKeyLinkField.hpp"
#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

class ConsoleField;
class KitText;
class SettingsButton;
class SettingsMenu;
class SettingsSegmented;

class KeypadKeysCard final : public Card {
public:
    explicit KeypadKeysCard(std::shared_ptr<PreferencesStore> defaults, QWidget* parent = nullptr);

    // Reads the stored settings again.
    void refresh();
    SettingsMenu* pressMenu() const { return press_; }
    ConsoleField* linkField() const { return field_; }
    SettingsButton* clearButton() const { return clear_; }
    KitText* errorLine() const { return error_; }
    SettingsSegmented* lockedModes() const { return locked_; }
    const EmptyKeyLinkField& link() const { return link_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showLink();

    std::shared_ptr<PreferencesStore> defaults_;
    EmptyKeyLinkField link_;
    SettingsMenu* press_;
    ConsoleField* field_;
    SettingsButton* clear_;
    QWidget* errorBox_;
    KitText* error_;
    SettingsSegmented* locked_;
};

}  // namespace vazadar
