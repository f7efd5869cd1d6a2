#include "VazadarSessions/Pane/PaneInputCommand.hpp"

#include <cmath>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

namespace {

template <class E, size_t N>
std::optional<E> lookup(std::string_view text, const E (&cases)[N]) {
    for (E value : cases)
        if (toString(value) == text) return value;
    return std::nullopt;
}

// A JSON number (never a boolean) with an integral value.
std::optional<double> integralNumber(const JSONValue* value) {
    if (!value || value->kind() != JSONValue::Kind::number) return std::nullopt;
    const double number = *value->numberValue();
    if (!std::isfinite(number) || number != std::round(number)) return std::nullopt;
    return number;
}

std::optional<double> unitNumber(const JSONValue* value) {
    if (!value || value->kind() != JSONValue::Kind::number) return std::nullopt;
    const double number = *value->numberValue();
    if (!std::isfinite(number) || number < 0 || number > 1) return std::nullopt;
    return number;
}

std::optional<std::string_view> text(const JSONValue* value) {
    if (!value) return std::nullopt;
    return value->stringValue();
}

}  // namespace

std::string_view toString(PaneInputCommand::Kind kind) {
    using K = PaneInputCommand::Kind;
    switch (kind) {
    case K::key: return "key";
    case K::pagePrev: return "pagePrev";
    case K::pageNext: return "pageNext";
    case K::focusTap: return "focusTap";
    case K::back: return "back";
    case K::openSettings: return "openSettings";
    }
    return "back";
}

std::string_view toString(PaneInputCommand::Event event) {
    return event == PaneInputCommand::Event::longPress ? "longPress" : "tap";
}

std::string_view toString(PaneInputCommand::SettingsTarget target) {
    using T = PaneInputCommand::SettingsTarget;
    switch (target) {
    case T::keypad: return "keypad";
    case T::phone: return "phone";
    case T::checkSetup: return "checkSetup";
    }
    return "keypad";
}

std::optional<PaneInputCommand::Kind> paneInputKindFromString(std::string_view t) {
    using K = PaneInputCommand::Kind;
    static constexpr K cases[] = {K::key, K::pagePrev, K::pageNext, K::focusTap, K::back, K::openSettings};
    return lookup(t, cases);
}

std::optional<PaneInputCommand::Event> paneInputEventFromString(std::string_view t) {
    using E = PaneInputCommand::Event;
    static constexpr E cases[] = {E::tap, E::longPress};
    return lookup(t, cases);
}

std::optional<PaneInputCommand::SettingsTarget> paneSettingsTargetFromString(std::string_view t) {
    using T = PaneInputCommand::SettingsTarget;
    static constexpr T cases[] = {T::keypad, T::phone, T::checkSetup};
    return lookup(t, cases);
}

std::optional<PaneInputCommand> PaneInputCommand::decode(std::string_view body) {
    auto decoded = JSONValue::decode(body);
    if (!decoded || decoded->kind() != JSONValue::Kind::object) return std::nullopt;
    const JSONValue& object = *decoded;

    PaneInputCommand command;
    auto epoch = integralNumber(object.member("epoch"));
    // 2^64 itself is out of range; every double below it converts exactly.
    if (!epoch || *epoch < 0 || *epoch >= 18446744073709551616.0) return std::nullopt;
    command.epoch = static_cast<uint64_t>(*epoch);

    auto kindText = text(object.member("kind"));
    auto kind = kindText ? paneInputKindFromString(*kindText) : std::nullopt;
    if (!kind) return std::nullopt;
    command.kind = *kind;

    if (const JSONValue* event = object.member("event")) {
        auto eventText = event->stringValue();
        auto parsed = eventText ? paneInputEventFromString(*eventText) : std::nullopt;
        if (!parsed) return std::nullopt;
        command.event = *parsed;
    }

    switch (command.kind) {
    case Kind::key: {
        auto key = integralNumber(object.member("key"));
        if (!key || *key < 0 || *key > 8) return std::nullopt;
        command.key = static_cast<int64_t>(*key);
        break;
    }
    case Kind::focusTap: {
        auto x = unitNumber(object.member("x"));
        auto y = unitNumber(object.member("y"));
        if (!x || !y) return std::nullopt;
        command.x = x;
        command.y = y;
        break;
    }
    case Kind::openSettings: {
        auto targetText = text(object.member("target"));
        auto target = targetText ? paneSettingsTargetFromString(*targetText) : std::nullopt;
        if (!target) return std::nullopt;
        command.target = target;
        break;
    }
    case Kind::pagePrev:
    case Kind::pageNext:
    case Kind::back: break;
    }
    return command;
}

}  // namespace vazadar
