#include "VazadarIntegration/Codex/CodexHooksFile.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "VazadarContracts/Session/HookEventName.hpp"

namespace vazadar::CodexHooksFile {
namespace {

using JSONSpanEdits::indentation;
using JSONSpanEdits::reindented;

const std::set<std::string>& codexEventNameSet() {
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        for (const auto& event : HookEventName::codexEvents()) out.insert(event.rawValue);
        return out;
    }();
    return names;
}

bool isSiblingScript(const std::string& path, const CodexEnvironment& environment) {
    return environment.variant.isSiblingCommand(path);
}

bool isOwnCommand(std::string_view command, const CodexEnvironment& environment) {
    auto path = ownScriptPath(command);
    if (!path) return false;
    return *path == environment.scriptPath().string() || !isSiblingScript(*path, environment);
}

const JSONSpan* firstNamed(const JSONSpan& object, std::string_view key) {
    const auto* member = object.member(key);
    return member ? &member->value : nullptr;
}

bool isOwnGroup(const JSONSpan& group, const CodexEnvironment& environment) {
    if (group.kind != JSONSpan::Kind::object || group.members.empty()) return false;
    const JSONSpan* hooks = firstNamed(group, "hooks");
    if (!hooks || hooks->kind != JSONSpan::Kind::array || hooks->elements.empty()) return false;
    for (const auto& handler : hooks->elements) {
        if (handler.kind != JSONSpan::Kind::object) return false;
        const JSONSpan* command = firstNamed(handler, "command");
        if (!command || command->kind != JSONSpan::Kind::string) return false;
        if (!isOwnCommand(command->text, environment)) return false;
    }
    return true;
}

std::vector<std::string> eventsWithCommands(const Commands& commands) {
    std::vector<std::string> out;
    for (const auto& event : HookEventName::codexEvents()) {
        if (commands.contains(event.rawValue)) out.push_back(event.rawValue);
    }
    return out;
}

std::string hooksObjectText(const std::vector<std::string>& events, const Commands& commands,
                            const std::set<std::string>& waitingEvents) {
    OrderedJSON::Object members;
    for (const auto& event : events) {
        members.emplace_back(event, OrderedJSON::Array{handlerGroup(commands.at(event), event, waitingEvents.contains(event))});
    }
    return OrderedJSON(std::move(members)).text();
}

std::optional<JSONSpanEdits::Range> emptiedArrayRange(std::string_view bytes, const JSONSpan::Member& member) {
    const JSONSpan& array = member.value;
    const auto& first = array.elements.front();
    const auto& last = array.elements.back();
    if (indentation(bytes, member.keyStart)) {
        if (first.start == array.start + 1) return JSONSpanEdits::Range{first.start, last.end};
        return std::nullopt;
    }
    if (first.start == array.start + 2 && bytes[static_cast<size_t>(array.start + 1)] == ' ') {
        return JSONSpanEdits::Range{array.start + 1, last.end};
    }
    return std::nullopt;
}

}  // namespace

std::expected<Layout, FormatError> layout(std::string_view bytes) {
    const auto platform = nlohmann::json::parse(bytes, nullptr, false);
    if (platform.is_discarded() || !(platform.is_object() || platform.is_array())) {
        return std::unexpected(FormatError{"is not valid JSON"});
    }
    auto root = JSONSpan::parse(bytes);
    if (!root) return std::unexpected(FormatError{"could not be parsed"});
    if (root->kind != JSONSpan::Kind::object) return std::unexpected(FormatError{"is not a JSON object"});
    Layout out;
    const JSONSpan::Member* hooksMember = nullptr;
    for (size_t i = 0; i < root->members.size(); ++i) {
        const auto& member = root->members[i];
        if (member.key != "hooks") continue;
        if (hooksMember) return std::unexpected(FormatError{"has more than one \"hooks\" key"});
        hooksMember = &member;
        out.hooksMember = i;
    }
    if (hooksMember) {
        if (hooksMember->value.kind != JSONSpan::Kind::object) {
            return std::unexpected(FormatError{"has a \"hooks\" value that is not an object"});
        }
        std::set<std::string> seen;
        for (const auto& member : hooksMember->value.members) {
            if (!seen.insert(member.key).second) return std::unexpected(FormatError{"lists \"" + member.key + "\" twice"});
            if (codexEventNameSet().contains(member.key) && member.value.kind != JSONSpan::Kind::array) {
                return std::unexpected(FormatError{"has a \"" + member.key + "\" value that is not an array"});
            }
        }
        out.hooksKeyStart = hooksMember->keyStart;
    }
    out.root = std::move(*root);
    return out;
}

std::optional<std::string> ownScriptPath(std::string_view command) {
    if (command.empty()) return std::nullopt;
    std::string_view token;
    size_t rest = 0;
    if (command[0] == '"' || command[0] == '\'') {
        const auto close = command.find(command[0], 1);
        if (close == std::string_view::npos) return std::nullopt;
        token = command.substr(1, close - 1);
        rest = close + 1;
    } else {
        const auto stop = command.find_first_of(" \t\"'");
        token = command.substr(0, stop);
        rest = stop == std::string_view::npos ? command.size() : stop;
    }
    size_t skipped = 0;
    while (rest < command.size() && (command[rest] == ' ' || command[rest] == '\t')) {
        ++rest;
        ++skipped;
    }
    if (skipped == 0 || rest >= command.size()) return std::nullopt;
    const auto slash = token.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? token : token.substr(slash + 1);
    if (last != "vazadar-codex-hook") return std::nullopt;
    if (!codexEventNameSet().contains(std::string(command.substr(rest)))) return std::nullopt;
    return std::string(token);
}

std::expected<Table, FormatError> installedCommands(std::string_view bytes, const CodexEnvironment& environment) {
    auto checked = layout(bytes);
    if (!checked) return std::unexpected(checked.error());
    Table table;
    if (!checked->hooks()) return table;
    for (const auto& member : checked->hooks()->members) {
        if (member.value.kind != JSONSpan::Kind::array) continue;
        for (const auto& group : member.value.elements) {
            if (!isOwnGroup(group, environment)) continue;
            for (const auto& handler : firstNamed(group, "hooks")->elements) {
                table[member.key].push_back(firstNamed(handler, "command")->text);
            }
        }
    }
    return table;
}

ShapeTable installedShapes(std::string_view bytes, const CodexEnvironment& environment) {
    ShapeTable table;
    const auto root = nlohmann::json::parse(bytes, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return table;
    const auto hooks = root.find("hooks");
    if (hooks == root.end() || !hooks->is_object()) return table;
    for (const auto& [event, groups] : hooks->items()) {
        if (!groups.is_array()) continue;
        for (const auto& group : groups) {
            if (!group.is_object() || group.empty()) continue;
            const auto handlers = group.find("hooks");
            if (handlers == group.end() || !handlers->is_array() || handlers->empty()) continue;
            bool own = true;
            for (const auto& handler : *handlers) {
                const auto command = handler.is_object() ? handler.find("command") : handler.end();
                own = own && handler.is_object() && !handler.empty() && command != handler.end() &&
                      command->is_string() && isOwnCommand(command->get<std::string>(), environment);
            }
            if (!own) continue;
            for (const auto& handler : *handlers) {
                HandlerShape shape;
                const auto async = handler.find("async");
                shape.isAsync = async != handler.end() && async->is_boolean() && async->get<bool>();
                const auto timeout = handler.find("timeout");
                if (timeout != handler.end() && timeout->is_number()) {
                    const double value = timeout->get<double>();
                    if (timeout->is_number_integer()) shape.timeout = timeout->get<int64_t>();
                    else if (std::isfinite(value) && std::floor(value) == value) shape.timeout = static_cast<int64_t>(value);
                }
                table[event].push_back(shape);
            }
        }
    }
    return table;
}

HandlerShape currentShape(const std::string& event, bool waits) {
    if (event == "SessionEnd") return {false, 3};
    return waits ? HandlerShape{false, 30} : HandlerShape{true, 3};
}

OrderedJSON handlerGroup(const std::string& command, const std::string& event, bool waits) {
    const HandlerShape shape = currentShape(event, waits);
    OrderedJSON::Object handler = {{"type", "command"}, {"command", command}, {"timeout", *shape.timeout}};
    if (shape.isAsync) handler.emplace_back("async", true);
    return OrderedJSON::Object{{"hooks", OrderedJSON::Array{OrderedJSON(std::move(handler))}}};
}

std::string groupText(const std::string& command, const std::string& event, bool waits) {
    return handlerGroup(command, event, waits).text();
}

std::string freshFile(const Commands& commands, const std::set<std::string>& waitingEvents) {
    return "{\n  \"hooks\": " + reindented(hooksObjectText(eventsWithCommands(commands), commands, waitingEvents), "  ") +
           "\n}\n";
}

std::expected<std::string, FormatError> merging(std::string_view bytes, const Commands& commands,
                                                const std::set<std::string>& waitingEvents) {
    auto checked = layout(bytes);
    if (!checked) return std::unexpected(checked.error());
    const auto events = eventsWithCommands(commands);
    auto group = [&](const std::string& event) {
        return groupText(commands.at(event), event, waitingEvents.contains(event));
    };
    std::vector<std::pair<int64_t, std::string>> insertions;
    const JSONSpan& root = checked->root;
    if (!checked->hooks()) {
        const std::string t = "\"hooks\": " + hooksObjectText(events, commands, waitingEvents);
        if (!root.members.empty()) {
            const auto& m = root.members.back();
            if (auto indent = indentation(bytes, m.keyStart)) {
                insertions.emplace_back(m.value.end, ",\n" + *indent + reindented(t, *indent));
            } else {
                insertions.emplace_back(m.value.end, ", " + t);
            }
        } else {
            insertions.emplace_back(root.start + 1, t);
        }
        return JSONSpanEdits::applyInsertions(bytes, std::move(insertions));
    }
    const JSONSpan& hooks = *checked->hooks();
    std::vector<std::string> missing;
    for (const auto& event : events) {
        const auto* member = hooks.member(event);
        if (!member) {
            missing.push_back(event);
            continue;
        }
        const JSONSpan& array = member->value;
        if (!array.elements.empty()) {
            const auto& x = array.elements.back();
            if (auto indent = indentation(bytes, x.start)) {
                insertions.emplace_back(x.end, ",\n" + *indent + reindented(group(event), *indent));
            } else {
                insertions.emplace_back(x.end, ", " + group(event));
            }
        } else if (auto indent = indentation(bytes, member->keyStart)) {
            insertions.emplace_back(array.start + 1, reindented(group(event), *indent + "  "));
        } else {
            insertions.emplace_back(array.start + 1, " " + group(event));
        }
    }
    if (!missing.empty()) {
        std::optional<std::string> j;
        if (!hooks.members.empty()) {
            j = indentation(bytes, hooks.members.back().keyStart);
        } else if (auto probe = indentation(bytes, *checked->hooksKeyStart)) {
            j = *probe + "  ";
        }
        auto entry = [&](const std::string& event) {
            std::string text = OrderedJSON::quote(event) + ": [";
            if (j) {
                text += "\n" + *j + "  " + reindented(group(event), *j + "  ") + "\n" + *j + "]";
            } else {
                text += group(event) + "]";
            }
            return text;
        };
        const std::string separator = j ? ",\n" + *j : ", ";
        std::string joined;
        if (!hooks.members.empty()) {
            for (const auto& event : missing) joined += separator + entry(event);
            insertions.emplace_back(hooks.members.back().value.end, joined);
        } else {
            for (size_t i = 0; i < missing.size(); ++i) joined += (i ? separator : "") + entry(missing[i]);
            insertions.emplace_back(hooks.start + 1, joined);
        }
    }
    return JSONSpanEdits::applyInsertions(bytes, std::move(insertions));
}

std::expected<std::string, FormatError> removingOwnGroups(std::string_view bytes, const CodexEnvironment& environment) {
    auto checked = layout(bytes);
    if (!checked) return std::unexpected(checked.error());
    if (!checked->hooks()) return std::string(bytes);
    const JSONSpan& hooks = *checked->hooks();
    std::vector<JSONSpanEdits::Range> ranges;
    std::set<size_t> marked;
    for (size_t m = 0; m < hooks.members.size(); ++m) {
        const auto& member = hooks.members[m];
        if (member.value.kind != JSONSpan::Kind::array || member.value.elements.empty()) continue;
        std::set<size_t> own;
        std::vector<int64_t> starts, ends;
        for (size_t i = 0; i < member.value.elements.size(); ++i) {
            const auto& element = member.value.elements[i];
            if (isOwnGroup(element, environment)) own.insert(i);
            starts.push_back(element.start);
            ends.push_back(element.end);
        }
        if (own.empty()) continue;
        if (own.size() < starts.size()) {
            auto more = JSONSpanEdits::removalRanges(starts, ends, own);
            ranges.insert(ranges.end(), more.begin(), more.end());
        } else if (auto emptied = emptiedArrayRange(bytes, member)) {
            ranges.push_back(*emptied);
        } else {
            marked.insert(m);
        }
    }
    auto memberRanges = [](const JSONSpan& object, const std::set<size_t>& removing) {
        std::vector<int64_t> starts, ends;
        for (const auto& member : object.members) {
            starts.push_back(member.keyStart);
            ends.push_back(member.value.end);
        }
        return JSONSpanEdits::removalRanges(starts, ends, removing);
    };
    if (!marked.empty()) {
        std::vector<JSONSpanEdits::Range> more;
        if (marked.size() == hooks.members.size() && hooks.members.front().keyStart == hooks.start + 1) {
            more = memberRanges(hooks, marked);
        } else if (marked.size() == hooks.members.size()) {
            const auto& root = checked->root;
            for (size_t i = 0; i < root.members.size(); ++i) {
                if (root.members[i].key == "hooks") {
                    more = memberRanges(root, {i});
                    break;
                }
            }
        } else {
            more = memberRanges(hooks, marked);
        }
        ranges.insert(ranges.end(), more.begin(), more.end());
    }
    return JSONSpanEdits::applyRemovals(bytes, std::move(ranges));
}

}  // namespace vazadar::CodexHooksFile
