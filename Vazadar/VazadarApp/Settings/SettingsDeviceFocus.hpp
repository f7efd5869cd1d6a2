#pragma once
// The device the keypad settings page is focused on.

namespace vazadar {

enum class SettingsDeviceFocus { keypad, phone };

}  // namespace vazadar
