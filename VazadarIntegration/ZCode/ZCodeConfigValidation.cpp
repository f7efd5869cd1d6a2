#include "VazadarIntegration/ZCode/ZCodeConfigValidation.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>

namespace vazadar::ZCodeConfig {
namespace {

constexpr std::array<std::string_view, 4> hooksKeys = {"enabled", "timeoutMs", "maxOutputBytes", "events"};
constexpr std::array<std::string_view, 2> hooksNumberKeys = {"timeoutMs", "maxOutputBytes"};
constexpr std::array<std::string_view, 7> knownEvents = {"SessionStart", "UserPromptSubmit", "PreToolUse", "PermissionRequest",
                                                         "PostToolUse", "PostToolUseFailure", "Stop"};

template <size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view key) {
    return std::find(set.begin(), set.end(), key) != set.end();
}

std::unexpected<FormatError> fail(std::string message) { return std::unexpected(FormatError{std::move(message)}); }

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The first decoded key already seen, when any.
const std::string* repeatedKey(const Node& object) {
    std::set<std::string_view> seen;
    for (const auto& m : object.members) {
        if (!seen.insert(m.key).second) return &m.key;
    }
    return nullptr;
}

std::expected<void, FormatError> noRepeats(const Node& object, std::string_view where) {
    if (const auto* key = repeatedKey(object)) return fail("lists " + quoted(*key) + " twice in " + quoted(where));
    return {};
}

bool isBoolean(const Node* node) { return node->isLiteral("true") || node->isLiteral("false"); }

bool isNonEmptyString(const Node* node) { return node->isString() && !node->string->empty(); }

std::expected<void, FormatError> checkEntry(const Node& entry, const std::string& event) {
    auto invalid = [&](std::string_view field) {
        return fail("has an invalid " + quoted(event) + " hook " + quoted(field) + " (ZCode would ignore the whole file)");
    };
    if (const auto* v = entry.member("enabled"); v && !isBoolean(v)) return invalid("enabled");
    if (const auto* v = entry.member("statusMessage"); v && !isNonEmptyString(v)) return invalid("statusMessage");
    const bool command = *entry.member("type")->string == "command";
    for (std::string_view field : command ? std::vector<std::string_view>{"timeoutMs", "timeout"}
                                          : std::vector<std::string_view>{"timeoutMs"}) {
        if (const auto* v = entry.member(field); v && !isPositiveNumber(*v)) return invalid(field);
    }
    if (!command) {
        if (const auto* args = entry.member("args")) {
            if (!args->isArray() || !std::all_of(args->elements.begin(), args->elements.end(),
                                                 [](const Node& e) { return e.isString(); })) {
                return invalid("args");
            }
        }
        return {};
    }
    if (const auto* v = entry.member("async"); v && !isBoolean(v)) return invalid("async");
    if (const auto* v = entry.member("shell"); v && !v->isLiteral("true") && !isNonEmptyString(v)) return invalid("shell");
    return {};
}

std::expected<void, FormatError> checkGroup(const Node& group, const std::string& event) {
    if (!group.isObject()) return fail("has a " + quoted(event) + " group that is not an object");
    if (auto ok = noRepeats(group, event); !ok) return ok;
    for (const auto& m : group.members) {
        if (m.key != "matcher" && m.key != "hooks") return fail("has an unknown key " + quoted(m.key) + " in a " + quoted(event) + " group");
    }
    if (const auto* matcher = group.member("matcher")) {
        if (!matcher->isString()) return fail("has a " + quoted(event) + " matcher that is not a string");
        if (matcher->string->empty()) return fail("has an empty " + quoted(event) + " matcher (ZCode would ignore the whole file)");
    }
    const auto* hooks = group.member("hooks");
    if (!hooks || !hooks->isArray()) return fail("has a " + quoted(event) + " group without a \"hooks\" array");
    if (hooks->elements.empty()) return fail("has a " + quoted(event) + " group with no hooks (ZCode would ignore the whole file)");
    for (const auto& entry : hooks->elements) {
        const auto* type = entry.member("type");
        if (!type || !type->isString()) return fail("has a " + quoted(event) + " hook that is not an object with a \"type\"");
    }
    for (const auto& entry : hooks->elements) {
        const auto& type = *entry.member("type")->string;
        const auto* command = entry.member("command");
        if ((type != "process" && type != "command") || !command || !isNonEmptyString(command)) {
            return fail("has a " + quoted(event) +
                        " hook that is not a process or command hook with a command (ZCode would ignore the whole file)");
        }
        if (auto ok = checkEntry(entry, event); !ok) return ok;
    }
    return {};
}

}  // namespace

bool isPositiveNumber(const Node& node) {
    if (node.kind != Node::Kind::scalar || node.string || node.raw == "true" || node.raw == "false" || node.raw == "null") {
        return false;
    }
    const std::string_view text = node.raw;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        // Past the range of a double: an overflow reads as infinity, an underflow as a tiny
        // value of the same sign.
        const auto exponent = text.find_first_of("eE");
        const bool underflow = exponent != std::string_view::npos && exponent + 1 < text.size() && text[exponent + 1] == '-';
        return underflow && !text.starts_with('-');
    }
    if (ec != std::errc()) return false;
    return std::isfinite(value) && value > 0;
}

std::expected<void, FormatError> validate(const Node& root) {
    if (!root.isObject()) return fail("is not a JSON object");
    const Node* hooks = nullptr;
    for (const auto& m : root.members) {
        if (m.key != "hooks") continue;
        if (hooks) return fail("has more than one \"hooks\" key");
        hooks = &m.value;
    }
    if (!hooks) return {};
    if (!hooks->isObject()) return fail("has a \"hooks\" value that is not an object");
    if (auto ok = noRepeats(*hooks, "hooks"); !ok) return ok;
    for (const auto& m : hooks->members) {
        if (!contains(hooksKeys, m.key)) return fail("has an unknown key " + quoted(m.key) + " in \"hooks\"");
    }
    if (const auto* enabled = hooks->member("enabled"); enabled && !isBoolean(enabled)) {
        return fail("has a \"hooks.enabled\" value that is not true or false");
    }
    for (auto key : hooksNumberKeys) {
        if (const auto* v = hooks->member(key); v && !isPositiveNumber(*v)) {
            return fail("has a \"hooks." + std::string(key) + "\" value that is not a positive number (ZCode would ignore the whole file)");
        }
    }
    const auto* events = hooks->member("events");
    if (!events) return {};
    if (!events->isObject()) return fail("has a \"hooks.events\" value that is not an object");
    if (auto ok = noRepeats(*events, "hooks.events"); !ok) return ok;
    for (const auto& event : events->members) {
        if (!contains(knownEvents, event.key)) {
            return fail("has an unknown event " + quoted(event.key) + " in \"hooks.events\" (ZCode would ignore the whole file)");
        }
        if (!event.value.isArray()) return fail("has a " + quoted(event.key) + " hook list that is not an array");
        for (const auto& group : event.value.elements) {
            if (auto ok = checkGroup(group, event.key); !ok) return ok;
        }
    }
    return {};
}

}  // namespace vazadar::ZCodeConfig
