#pragma once
// What the Keypad page's keypad card shows for the keypad's takeover state: its title, chip,
// buttons and texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarContracts/Device/TakeoverState.hpp"

namespace vazadar {

// The theme colour of the chip's dot.
enum class KeypadChipDot { hairStrong, gold, positive, terra };

struct KeypadCardState {
    enum class Primary { takeOver, release };

    std::string title;
    std::string chip;
    KeypadChipDot dot = KeypadChipDot::hairStrong;
    Primary primary = Primary::takeOver;
    bool primaryEnabled = true;
    bool identifyEnabled = false;
    // The sentence about what Vazadar shows, while it has the keypad.
    bool explanationShown = false;

    static constexpr std::string_view defaultTitle = "MX Creative Keypad";
    static constexpr std::string_view explanation =
        "Vazadar has the keypad. Each key is one session in its agent's colour; the hub key counts what is waiting.";

    static KeypadCardState of(const TakeoverState& takeover, const std::optional<std::string>& keypadName);
    static std::string_view primaryTitle(Primary primary);
    // "3 sessions · 1 waiting"; "1 session" for exactly one.
    static std::string countsLine(int64_t sessions, int64_t waiting);
    static std::string_view caption(bool hasImage);

    bool operator==(const KeypadCardState&) const = default;
};

}  // namespace vazadar
