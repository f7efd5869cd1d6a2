#include "VazadarSessions/Sources/ClaudeCode/ClaudeSessionLineage.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <unicode/uchar.h>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeFileAccess.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeStrings.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

constexpr std::string_view claudeCodeAgent = "claude-code";
constexpr std::string_view localHost = "local";

bool isUUID(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

bool isBlank(char32_t c) { return c == U'\t' || unicode::generalCategory(c) == U_SPACE_SEPARATOR; }

std::string trimmedBlanks(std::string_view text) {
    std::u32string scalars = unicode::decodeUTF8(text);
    size_t begin = 0;
    size_t end = scalars.size();
    while (begin < end && isBlank(scalars[begin])) ++begin;
    while (end > begin && isBlank(scalars[end - 1])) --end;
    return unicode::encodeUTF8(std::u32string_view(scalars).substr(begin, end - begin));
}

bool isSubagentToolName(std::string_view name) {
    return std::find(subagentToolNames.begin(), subagentToolNames.end(), name) != subagentToolNames.end();
}

template <class Get>
std::optional<SessionKey> parentSession(const SessionRecord& record, size_t count, Get get, bool skipLineage,
                                        const ParentProcessLookup& parentPID) {
    const SessionKey& key = record.key;
    if (key.agent.rawValue != claudeCodeAgent) return std::nullopt;
    std::vector<const SessionRecord*> siblings;
    for (size_t i = 0; i < count; ++i) {
        const SessionRecord& other = get(i);
        if (other.ended || other.key.agent != key.agent || other.key.host != key.host || claudestrings::sameText(other.key.id, key.id)) continue;
        siblings.push_back(&other);
    }
    auto siblingWithID = [&siblings](const std::string& id) -> std::optional<SessionKey> {
        for (const SessionRecord* s : siblings)
            if (claudestrings::sameText(s->key.id, id)) return s->key;
        return std::nullopt;
    };

    if (key.host == localHost && record.forkParentSessionID) return siblingWithID(*record.forkParentSessionID);
    if (skipLineage || record.inRegistry || record.inReconciler || record.hostSessionID || record.desktopSessionID) return std::nullopt;
    if (record.parentSessionID) return siblingWithID(*record.parentSessionID);
    if (key.host != localHost) return std::nullopt;

    std::optional<int32_t> pid = record.hookHostPID;
    std::set<int32_t> examined;
    while (pid && *pid >= 2 && examined.size() < static_cast<size_t>(maximumAncestorProcesses) && !examined.contains(*pid)) {
        examined.insert(*pid);
        const SessionRecord* match = nullptr;
        int matches = 0;
        for (const SessionRecord* s : siblings) {
            std::optional<int32_t> runsIn = s->pid ? s->pid : s->hookHostPID;
            if (runsIn == pid) {
                match = s;
                ++matches;
            }
        }
        if (matches == 1) return match->key;
        if (matches > 1) return std::nullopt;
        pid = parentPID ? parentPID(*pid) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

bool ClaudeDesktopDetector::isRunning() const {
    if (processNames.empty()) return false;
    for (const auto& entry : directoryEntryNames(procRoot)) {
        if (entry.empty() || !std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        auto folder = procRoot / entry;
        auto listed = [this](const std::string& name) {
            return std::find(processNames.begin(), processNames.end(), name) != processNames.end();
        };
        // The command name is cut to 15 bytes by the kernel; the executable's name is not.
        std::string name = readProcFile((folder / "comm").string(), 4096).value_or(std::string());
        while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
        std::error_code error;
        auto executable = std::filesystem::read_symlink(folder / "exe", error);
        if (!listed(name) && (error || !listed(executable.filename().string()))) continue;
        auto statText = readProcFile((folder / "stat").string(), 4096);
        auto stat = statText ? parseProcessStat(*statText) : std::nullopt;
        // A zombie or dead process has terminated.
        if (stat && (stat->state == 'Z' || stat->state == 'X' || stat->state == 'x')) continue;
        return true;
    }
    return false;
}

bool isClaudeDesktopRunning() { return ClaudeDesktopDetector{}.isRunning(); }

std::optional<std::string> parseClaudeSessionArguments(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::nullopt;
    std::vector<std::string_view> options;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--") break;
        options.push_back(arguments[i]);
    }
    if (std::find(options.begin(), options.end(), "--fork-session") == options.end()) return std::nullopt;
    std::vector<std::string_view> values;
    for (size_t i = 0; i < options.size(); ++i) {
        std::string_view option = options[i];
        if (option.starts_with("--resume=")) {
            values.push_back(option.substr(9));
        } else if (option == "--resume") {
            if (i + 1 >= options.size()) return std::nullopt;
            values.push_back(options[i + 1]);
        }
    }
    if (values.size() != 1 || !isUUID(values.front())) return std::nullopt;
    return std::string(values.front());
}

bool hasOwnActivity(const SessionRecord& record) {
    return record.everPrompted || record.turnOpen || record.anyActivityAt || record.message || record.permission || record.question ||
           record.compactingSince || record.registryStatus == "busy" || record.registryStatus == "waiting" ||
           record.backgroundState == "running" || record.backgroundState == "blocked";
}

std::optional<std::string> soleSubagentToolLabel(const SessionRecord& record) {
    const OpenTool* sole = nullptr;
    int count = 0;
    for (const auto& tool : record.openTools) {
        if (!isSubagentToolName(tool.name)) continue;
        sole = &tool;
        ++count;
    }
    if (count != 1 || sole->label == sole->name) return std::nullopt;
    const size_t nameCharacters = unicode::graphemeCount(sole->name);
    auto clusters = unicode::graphemeClusters(sole->label);
    size_t dropBytes = 0;
    for (size_t i = 0; i < std::min(nameCharacters, clusters.size()); ++i) dropBytes += clusters[i].size();
    std::string rest = trimmedBlanks(std::string_view(sole->label).substr(dropBytes));
    if (rest.empty()) return std::nullopt;
    return rest;
}

std::optional<SessionKey> claudeParentSession(const SessionRecord& record, std::span<const SessionRecord> among, bool skipLineage,
                                              const ParentProcessLookup& parentPID) {
    return parentSession(
        record, among.size(), [&among](size_t i) -> const SessionRecord& { return among[i]; }, skipLineage, parentPID);
}

std::optional<SessionKey> claudeParentSession(const SessionRecord& record, std::span<const SessionRecord* const> among,
                                              bool skipLineage, const ParentProcessLookup& parentPID) {
    return parentSession(
        record, among.size(), [&among](size_t i) -> const SessionRecord& { return *among[i]; }, skipLineage, parentPID);
}

}  // namespace vazadar
