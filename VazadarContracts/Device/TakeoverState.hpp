#pragma once
#include <optional>
#include <string>
#include <variant>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// Where the takeover of the keypad from Logitech's software stands.
struct TakeoverState {
    struct Disconnected {
        bool operator==(const Disconnected&) const = default;
    };
    struct Released {
        bool operator==(const Released&) const = default;
    };
    struct Seizing {
        bool operator==(const Seizing&) const = default;
    };
    struct Seized {
        bool operator==(const Seized&) const = default;
    };
    struct Error {
        std::string message;  // a sentence for the user that says why
        bool operator==(const Error&) const = default;
    };
    using Value = std::variant<Disconnected, Released, Seizing, Seized, Error>;

    Value value;

    static TakeoverState disconnected() { return {Disconnected{}}; }
    static TakeoverState released() { return {Released{}}; }
    static TakeoverState seizing() { return {Seizing{}}; }
    static TakeoverState seized() { return {Seized{}}; }
    static TakeoverState error(std::string message) { return {Error{std::move(message)}}; }

    // Key images are accepted only while seized.
    bool isSeized() const { return std::holds_alternative<Seized>(value); }
    std::optional<std::string> errorMessage() const {
        if (const auto* e = std::get_if<Error>(&value)) return e->message;
        return std::nullopt;
    }
    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }

    bool operator==(const TakeoverState&) const = default;
};

inline void hashInto(Hasher&, const TakeoverState::Disconnected&) {}
inline void hashInto(Hasher&, const TakeoverState::Released&) {}
inline void hashInto(Hasher&, const TakeoverState::Seizing&) {}
inline void hashInto(Hasher&, const TakeoverState::Seized&) {}
inline void hashInto(Hasher& h, const TakeoverState::Error& v) { h.combine(v.message); }
inline void hashInto(Hasher& h, const TakeoverState& v) { h.combine(v.value); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::TakeoverState);
