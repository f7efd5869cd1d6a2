#pragma once
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

class JSONValue;

// A tool call that started and has not finished.
struct OpenTool {
    std::string id;
    std::string name;
    std::string label;
    std::optional<std::string> question = std::nullopt;

    bool operator==(const OpenTool&) const = default;
};

inline void hashInto(Hasher& h, const OpenTool& t) { h.combineAll(t.id, t.name, t.label, t.question); }

// Adds the tool a PreToolUse payload names, replacing any open tool with its id. A tool
// without a name is "Tool"; one without an id gets "<name>@<seconds text of at>".
void startOpenTool(std::vector<OpenTool>& tools, const JSONValue& hookPayload, Date at);
// Removes every open tool with this id; true when one was there.
bool removeOpenTools(std::vector<OpenTool>& tools, const std::string& id);
// Closes a finished tool: every tool with its use id when one is open, else the last tool
// with its name.
void closeOpenTool(std::vector<OpenTool>& tools, const std::optional<std::string>& toolUseID,
                   const std::optional<std::string>& toolName);

}  // namespace vazadar
