#include "VazadarSessions/Records/OpenTool.hpp"

#include "VazadarSessions/Records/PayloadAccess.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"

namespace vazadar {

void startOpenTool(std::vector<OpenTool>& tools, const JSONValue& hookPayload, Date at) {
    std::string toolName = payload::string(hookPayload, "tool_name").value_or("Tool");
    std::string toolID = payload::string(hookPayload, "tool_use_id").value_or(toolName + "@" + secondsText(at));
    removeOpenTools(tools, toolID);
    tools.push_back(OpenTool{toolID, toolName, payload::string(hookPayload, "tool_label").value_or(toolName),
                             payload::string(hookPayload, "tool_question")});
}

bool removeOpenTools(std::vector<OpenTool>& tools, const std::string& id) {
    return std::erase_if(tools, [&](const OpenTool& t) { return t.id == id; }) > 0;
}

void closeOpenTool(std::vector<OpenTool>& tools, const std::optional<std::string>& toolUseID,
                   const std::optional<std::string>& toolName) {
    if (toolUseID && removeOpenTools(tools, *toolUseID)) return;
    if (!toolName) return;
    for (auto it = tools.rbegin(); it != tools.rend(); ++it) {
        if (it->name == *toolName) {
            tools.erase(std::next(it).base());
            return;
        }
    }
}

}  // namespace vazadar
