#pragma once
// The keypad's link as the popover words it.
#include <string>
#include <variant>

#include "VazadarContracts/Device/TakeoverState.hpp"

namespace vazadar {

struct KeypadLink {
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };
    struct InControl {
        bool operator==(const InControl&) const = default;
    };
    struct Seizing {
        bool operator==(const Seizing&) const = default;
    };
    struct Released {
        bool operator==(const Released&) const = default;
    };
    struct NotConnected {
        bool operator==(const NotConnected&) const = default;
    };
    using Value = std::variant<Failed, InControl, Seizing, Released, NotConnected>;

    Value value = NotConnected{};

    static KeypadLink failed(std::string message) { return {Failed{std::move(message)}}; }
    static KeypadLink inControl() { return {InControl{}}; }
    static KeypadLink seizing() { return {Seizing{}}; }
    static KeypadLink released() { return {Released{}}; }
    static KeypadLink notConnected() { return {NotConnected{}}; }
    // Seized is in control, disconnected not connected, an error failed with its message.
    static KeypadLink from(const TakeoverState& state);

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }

    bool operator==(const KeypadLink&) const = default;
};

}  // namespace vazadar
