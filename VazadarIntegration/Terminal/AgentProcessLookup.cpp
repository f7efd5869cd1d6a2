#include "VazadarIntegration/Terminal/AgentProcessLookup.hpp"

#include <unordered_set>
#include <vector>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/Process/ProcessTerminal.hpp"

namespace vazadar {

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view lastComponent(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether `pid` is `ancestor` or has it among its first parents.
bool descendsFrom(int32_t pid, int32_t ancestor) {
    std::unordered_set<int32_t> visited;
    for (int budget = AgentProcessLookup::walkLimit; budget > 0 && pid > 1; --budget) {
        if (pid == ancestor) return true;
        if (!visited.insert(pid).second) return false;
        auto stat = readProcessTerminalStat(pid);
        if (!stat) return false;
        pid = stat->parentPID;
    }
    return false;
}

}  // namespace

bool AgentProcessLookup::isUUID(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !isHex(text[i])) return false;
    }
    return true;
}

std::optional<int32_t> AgentProcessLookup::agentProcessID(std::optional<int32_t> pid,
                                                          const std::optional<std::string>& codexSessionID,
                                                          const Cancelled& cancelled) {
    if (pid) return pid;
    if (codexSessionID) return codexProcessID(*codexSessionID, cancelled);
    return std::nullopt;
}

std::optional<int32_t> AgentProcessLookup::codexProcessID(const std::string& sessionID, const Cancelled& cancelled) {
    if (!isUUID(sessionID)) return std::nullopt;
    const std::string suffix = "-" + sessionID + ".jsonl";
    auto pids = processIDsOwnedBy(effectiveUserID());
    if (pids.size() > processLimit) pids.resize(processLimit);
    std::optional<int32_t> found;
    for (int32_t pid : pids) {
        if (cancelled && cancelled()) return std::nullopt;
        if (pid <= 1) continue;
        auto name = processExecutableName(pid);
        if (!name || *name != "codex") continue;
        bool holds = false;
        for (const auto& path : processOpenFilePaths(pid, descriptorLimit)) {
            if (!std::string_view(path).ends_with(suffix)) continue;
            auto file = lastComponent(path);
            if (file.starts_with("rollout-") && file.ends_with(suffix)) holds = true;
        }
        if (!holds) continue;
        if (found) return std::nullopt;
        found = pid;
    }
    return found;
}

bool AgentProcessLookup::isTTYPath(std::string_view path) {
    if (!path.starts_with("/dev/")) return false;
    auto name = path.substr(5);
    if (name.starts_with("tty")) {
        for (char c : name.substr(3))
            if (!isAlphanumeric(c)) return false;
        return true;
    }
    if (name.starts_with("pts/")) {
        auto number = name.substr(4);
        if (number.empty()) return false;
        for (char c : number)
            if (c < '0' || c > '9') return false;
        return true;
    }
    return false;
}

std::optional<std::string> AgentProcessLookup::ttyPath(int32_t pid) {
    if (pid <= 1) return std::nullopt;
    auto stat = readProcessTerminalStat(pid);
    if (!stat || stat->terminalDevice == 0) return std::nullopt;
    auto path = terminalDevicePath(stat->terminalDevice);
    if (!path || !isTTYPath(*path)) return std::nullopt;
    return path;
}

AgentProcessLookup::Environment AgentProcessLookup::parseProcessEnvironment(std::string_view bytes,
                                                                            const std::set<std::string>& keys) {
    Environment out;
    while (!bytes.empty()) {
        auto end = bytes.find('\0');
        auto entry = bytes.substr(0, end);
        if (entry.empty()) break;
        auto equals = entry.find('=');
        if (equals != std::string_view::npos && unicode::isValidUTF8(entry)) {
            std::string name(entry.substr(0, equals));
            if (keys.contains(name)) out[name] = std::string(entry.substr(equals + 1));
        }
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return out;
}

std::optional<AgentProcessLookup::Environment> AgentProcessLookup::processEnvironment(int32_t pid,
                                                                                      const std::set<std::string>& keys) {
    if (pid <= 1) return std::nullopt;
    auto bytes = readOwnedProcessEnvironment(pid, effectiveUserID());
    if (!bytes) return std::nullopt;
    return parseProcessEnvironment(*bytes, keys);
}

std::optional<AgentProcessLookup::Environment> AgentProcessLookup::inheritedEnvironment(
    int32_t pid, const std::set<std::string>& keys) {
    std::unordered_set<int32_t> visited;
    std::optional<Environment> first;
    for (int budget = walkLimit; budget > 0 && pid > 1 && visited.insert(pid).second; --budget) {
        auto environment = processEnvironment(pid, keys);
        if (!environment) break;
        if (!environment->empty()) return environment;
        if (!first) first = environment;
        auto stat = readProcessTerminalStat(pid);
        if (!stat) break;
        pid = stat->parentPID;
    }
    return first;
}

std::optional<std::pair<std::string, std::string>> AgentProcessLookup::cmuxIdentifiers(int32_t pid) {
    if (pid <= 1) return std::nullopt;
    auto environment = processEnvironment(pid, {"CMUX_WORKSPACE_ID", "CMUX_PANEL_ID"});
    if (!environment) return std::nullopt;
    auto workspace = environment->find("CMUX_WORKSPACE_ID");
    auto panel = environment->find("CMUX_PANEL_ID");
    if (workspace == environment->end() || panel == environment->end()) return std::nullopt;
    if (!isUUID(workspace->second) || !isUUID(panel->second)) return std::nullopt;
    return std::pair{workspace->second, panel->second};
}

bool AgentProcessLookup::holdsForeground(int32_t agentPID) {
    if (agentPID <= 1 || !processAliveAndOwnedBy(agentPID, effectiveUserID())) return false;
    auto agent = readProcessTerminalStat(agentPID);
    if (!agent || agent->terminalDevice == 0 || agent->foregroundGroup <= 0) return false;
    if (agent->foregroundGroup == agent->processGroup) return true;
    // Another group holds the terminal: allowed only when one of its members is the agent's.
    for (int32_t pid : processIDsOwnedBy(effectiveUserID())) {
        auto stat = readProcessTerminalStat(pid);
        if (!stat || stat->processGroup != agent->foregroundGroup) continue;
        if (stat->terminalDevice != agent->terminalDevice) continue;
        if (descendsFrom(pid, agentPID)) return true;
    }
    return false;
}

}  // namespace vazadar
