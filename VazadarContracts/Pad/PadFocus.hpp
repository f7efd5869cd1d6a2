#pragma once
// The buttons of a focus screen (one session's request or question) and the question text
// that sizes its text region. Shared by the phone pad, the popover and the panes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

struct PadFocus {
    // Raw values are the wire names; `exit` travels as "back".
    enum class Role { header, text, exit, deny, allow, option, send };
    enum class Touch { none, tap, hold };

    struct Button {
        struct Content {
            std::string label;
            std::string detail;
            bool operator==(const Content&) const = default;
        };
        Role role = Role::exit;
        int64_t key = 0;  // the key image, 0...8, the button's region shows
        Touch touch = Touch::tap;
        std::optional<Content> content;
        bool operator==(const Button&) const = default;
    };

    static constexpr int64_t headerKey = 4;
    static constexpr int64_t textKey = 5;
    static constexpr size_t maxButtons = 6;

    std::vector<Button> buttons;
    std::optional<std::string> question;

    // Nothing unless there are 1 to 6 buttons on pairwise different keys, each key in 0...8
    // and neither 4 nor 5, no `header` or `text` role and no `none` touch.
    static std::optional<PadFocus> make(std::vector<Button> buttons, std::optional<std::string> question);

    bool operator==(const PadFocus&) const = default;

private:
    PadFocus(std::vector<Button> buttons, std::optional<std::string> question)
        : buttons(std::move(buttons)), question(std::move(question)) {}
};

template <>
struct RawValueNames<PadFocus::Role> {
    static constexpr std::string_view typeName = "PadFocus.Role";
    static constexpr RawValueTable<PadFocus::Role, 7> table{{
        {PadFocus::Role::header, "header"},
        {PadFocus::Role::text, "text"},
        {PadFocus::Role::exit, "back"},
        {PadFocus::Role::deny, "deny"},
        {PadFocus::Role::allow, "allow"},
        {PadFocus::Role::option, "option"},
        {PadFocus::Role::send, "send"},
    }};
};

template <>
struct RawValueNames<PadFocus::Touch> {
    static constexpr std::string_view typeName = "PadFocus.Touch";
    static constexpr RawValueTable<PadFocus::Touch, 3> table{{
        {PadFocus::Touch::none, "none"},
        {PadFocus::Touch::tap, "tap"},
        {PadFocus::Touch::hold, "hold"},
    }};
};

inline void hashInto(Hasher& h, const PadFocus::Button::Content& c) { h.combineAll(c.label, c.detail); }
inline void hashInto(Hasher& h, const PadFocus::Button& b) { h.combineAll(b.role, b.key, b.touch, b.content); }
inline void hashInto(Hasher& h, const PadFocus& f) { h.combineAll(f.buttons, f.question); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::PadFocus::Button);
VAZADAR_STD_HASH(vazadar::PadFocus);
