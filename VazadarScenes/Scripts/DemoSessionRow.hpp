#pragma once
// One row of a demo script, and the one way every scripted session becomes a snapshot: on this
// computer, receiving hooks, last event at the activity start, the tool kind from the tool
// label's first word, a message id of the id and "-msg".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"

namespace vazadar {

struct DemoSessionRow {
    std::string id{};
    AgentKind agent{};
    std::string title{};
    SessionActivity activity = SessionActivity::idle;
    double since = 0;  // seconds from the scene epoch
    std::optional<std::string> toolLabel{};
    std::optional<std::string> statusDetail{};
    std::optional<std::string> messageText{};
    int64_t slot = 0;

    SessionSnapshot snapshot() const;
};

// The rows' snapshots in row order, each row's slot its position.
std::vector<SessionSnapshot> demoSnapshots(std::vector<DemoSessionRow> rows);
// The kind of the tool named by a label's text up to its first space.
ToolKind demoToolKind(const std::string& toolLabel);
// uid of a local demo session: agent "/" local "/" id.
std::string demoSessionUID(const AgentKind& agent, const std::string& id);

}  // namespace vazadar
