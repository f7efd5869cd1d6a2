#pragma once
#include <functional>

namespace vazadar {

// Told when keypad input cannot be read (no access to the device).
class KeypadInputAvailability {
public:
    virtual ~KeypadInputAvailability() = default;
    virtual void setOnInputUnavailable(std::function<void()> handler) = 0;
};

}  // namespace vazadar
