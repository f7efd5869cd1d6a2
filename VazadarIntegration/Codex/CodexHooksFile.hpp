#pragma once
// Byte-exact edits of Codex's hooks.json: the layout check, recognition of this build's own
// handler groups, their insertion and removal, and a new file's text.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarIntegration/Codex/CodexEnvironment.hpp"
#include "VazadarIntegration/Core/JSONSpan.hpp"
#include "VazadarIntegration/Core/OrderedJSON.hpp"

namespace vazadar::CodexHooksFile {

struct Layout {
    JSONSpan root;
    std::optional<int64_t> hooksKeyStart;
    std::optional<size_t> hooksMember;  // index of the root's "hooks" member
    // The "hooks" object, or null when the root has none.
    const JSONSpan* hooks() const { return hooksMember ? &root.members[*hooksMember].value : nullptr; }
};

struct HandlerShape {
    bool isAsync = false;
    std::optional<int64_t> timeout;
    bool operator==(const HandlerShape&) const = default;
};

// Completes a sentence that begins "Codex hooks.json ".
struct FormatError {
    std::string message;
    bool operator==(const FormatError&) const = default;
};

using Commands = std::map<std::string, std::string>;  // event name to command text
using Table = std::map<std::string, std::vector<std::string>>;
using ShapeTable = std::map<std::string, std::vector<HandlerShape>>;

std::expected<Layout, FormatError> layout(std::string_view bytes);
// The script path of a command that runs a vazadar-codex-hook with one event name.
std::optional<std::string> ownScriptPath(std::string_view command);
std::expected<Table, FormatError> installedCommands(std::string_view bytes, const CodexEnvironment& environment);
ShapeTable installedShapes(std::string_view bytes, const CodexEnvironment& environment);
std::expected<std::string, FormatError> removingOwnGroups(std::string_view bytes, const CodexEnvironment& environment);
std::expected<std::string, FormatError> merging(std::string_view bytes, const Commands& commands,
                                                const std::set<std::string>& waitingEvents);
std::string freshFile(const Commands& commands, const std::set<std::string>& waitingEvents);

OrderedJSON handlerGroup(const std::string& command, const std::string& event, bool waits);
std::string groupText(const std::string& command, const std::string& event, bool waits);
// The handler shape this build installs for an event.
HandlerShape currentShape(const std::string& event, bool waits);

}  // namespace vazadar::CodexHooksFile
