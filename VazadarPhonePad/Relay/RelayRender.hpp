#pragma once
// What a phone shows in the notification of a relay message: title, body, answer options and
// actions. A render that is not complete (the short render that only asks the user to open the
// app) never carries actions.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

class RelayRender {
public:
    struct Option {
        int64_t index = 0;
        std::string label;
        bool operator==(const Option&) const = default;
    };

    // The body of the short render.
    static constexpr std::string_view fallbackBody = "New request \u2014 open Vazadar";

    // actionsNotAllowedOnIncompleteRender when `complete` is false and there are actions;
    // otherwise the five values unchanged.
    static std::expected<RelayRender, RelayCoreError> make(std::string title, std::string body, std::vector<Option> options,
                                                           std::vector<std::string> actions, bool complete);

    // The complete render when its canonical JSON takes at most `maxBytes` bytes, else the short
    // render (same title, fallbackBody, no options, no actions, not complete) when that fits;
    // renderTooLarge with the short render's size when neither does, invalidPlaintextJSON when
    // the JSON cannot be written.
    static std::expected<RelayRender, RelayCoreError> fitted(std::string title, std::string body, std::vector<Option> options,
                                                             std::vector<std::string> actions, int64_t maxBytes);

    // The render object: "title", "body", "options" (objects with "i" and "label", in order),
    // "actions" and "complete".
    static JSON json(const RelayRender& render);

    // Checks a render object: "complete" a real boolean, "actions" an array of strings,
    // "title" and "body" strings, "options" an array of objects (invalidFieldLength("render")
    // otherwise); then actionsNotAllowedOnIncompleteRender when "complete" is false and there
    // are actions. Other members are ignored.
    static std::expected<void, RelayCoreError> validate(const JSON& object);

    // The canonical text of the render object and its digest, after validating it.
    std::expected<RelayCanonicalJSON, RelayCoreError> canonicalForm() const;

    const std::string& title() const { return title_; }
    const std::string& body() const { return body_; }
    const std::vector<Option>& options() const { return options_; }
    const std::vector<std::string>& actions() const { return actions_; }
    bool complete() const { return complete_; }

    bool operator==(const RelayRender&) const = default;

private:
    RelayRender(std::string title, std::string body, std::vector<Option> options, std::vector<std::string> actions, bool complete)
        : title_(std::move(title)), body_(std::move(body)), options_(std::move(options)), actions_(std::move(actions)), complete_(complete) {}

    std::string title_;
    std::string body_;
    std::vector<Option> options_;
    std::vector<std::string> actions_;
    bool complete_ = false;
};

}  // namespace vazadar
