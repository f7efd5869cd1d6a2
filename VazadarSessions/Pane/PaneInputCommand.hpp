#pragma once
// One input from a pane client: a key, a page step, a focus tap, back or a settings opening.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vazadar {

struct PaneInputCommand {
    enum class Kind { key, pagePrev, pageNext, focusTap, back, openSettings };
    enum class Event { tap, longPress };
    enum class SettingsTarget { keypad, phone, checkSetup };

    uint64_t epoch = 0;
    Kind kind = Kind::back;
    std::optional<int64_t> key;  // 0...8, kind key only
    Event event = Event::tap;
    std::optional<double> x;  // 0...1, focusTap only
    std::optional<double> y;
    std::optional<SettingsTarget> target;  // openSettings only

    // A request body: nothing when it is not a valid command.
    static std::optional<PaneInputCommand> decode(std::string_view body);

    bool operator==(const PaneInputCommand&) const = default;
};

std::string_view toString(PaneInputCommand::Kind kind);
std::string_view toString(PaneInputCommand::Event event);
std::string_view toString(PaneInputCommand::SettingsTarget target);
std::optional<PaneInputCommand::Kind> paneInputKindFromString(std::string_view text);
std::optional<PaneInputCommand::Event> paneInputEventFromString(std::string_view text);
std::optional<PaneInputCommand::SettingsTarget> paneSettingsTargetFromString(std::string_view text);

}  // namespace vazadar
