#pragma once
#include <cstdint>
#include <variant>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Pad/PageButton.hpp"

namespace vazadar {

// One change of the keypad's buttons. "Down" and "up" are the button's movement.
struct KeypadInputEvent {
    struct KeyDown {
        int64_t index = 0;
        bool operator==(const KeyDown&) const = default;
    };
    struct KeyUp {
        int64_t index = 0;
        bool operator==(const KeyUp&) const = default;
    };
    struct PageDown {
        PageButton button = PageButton::left;
        bool operator==(const PageDown&) const = default;
    };
    struct PageUp {
        PageButton button = PageButton::left;
        bool operator==(const PageUp&) const = default;
    };
    using Value = std::variant<KeyDown, KeyUp, PageDown, PageUp>;

    Value value;

    static KeypadInputEvent keyDown(int64_t index) { return {KeyDown{index}}; }
    static KeypadInputEvent keyUp(int64_t index) { return {KeyUp{index}}; }
    static KeypadInputEvent pageDown(PageButton button) { return {PageDown{button}}; }
    static KeypadInputEvent pageUp(PageButton button) { return {PageUp{button}}; }

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const KeypadInputEvent&) const = default;
};

inline void hashInto(Hasher& h, const KeypadInputEvent::KeyDown& v) { h.combine(v.index); }
inline void hashInto(Hasher& h, const KeypadInputEvent::KeyUp& v) { h.combine(v.index); }
inline void hashInto(Hasher& h, const KeypadInputEvent::PageDown& v) { h.combine(toString(v.button)); }
inline void hashInto(Hasher& h, const KeypadInputEvent::PageUp& v) { h.combine(toString(v.button)); }
inline void hashInto(Hasher& h, const KeypadInputEvent& v) { h.combine(v.value); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::KeypadInputEvent);
