#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentRestoration.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeFileAccess.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeStrings.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeFolders.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeJSON.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentLifecycle.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptTail.hpp"

namespace vazadar {

namespace {

using ClaudeTranscript::RestoredSubagent;
using Evidence = ClaudeSubagentLifecycle::Evidence;

struct Candidate {
    std::filesystem::path url;
    std::optional<std::string> run;
};

std::optional<std::string> subagentIDFromFileName(const std::string& name) {
    constexpr std::string_view prefix = "agent-";
    constexpr std::string_view suffix = ".jsonl";
    if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
    std::string id = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (!isSafePathComponent(id)) return std::nullopt;
    return id;
}

struct TailScan {
    std::optional<std::string> openTool;
    std::optional<std::string> openToolID;
    std::optional<std::string> latestText;
    bool active = true;
};

TailScan scanTail(const std::vector<std::string>& lines) {
    TailScan scan;
    bool recordSeen = false;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (auto record = ClaudeTranscript::AssistantRecord::fromLine(*it)) {
            if (!recordSeen) {
                if (!record->toolUses.empty()) {
                    scan.openTool = record->toolUses.back().name;
                    scan.openToolID = record->toolUses.back().id;
                } else {
                    scan.active = record->stopReason != "end_turn";
                }
                recordSeen = true;
            }
            if (record->visibleText) {
                scan.latestText = tailTruncatedToUTF8Bytes(*record->visibleText, ClaudeTranscript::assistantTextLimitBytes);
                break;
            }
        } else if (!recordSeen && claudejson::containsBytes(*it, "\"user\"")) {
            auto json = claudejson::decode(*it);
            if (json && claudejson::stringMemberEquals(*json, "type", "user")) recordSeen = true;
        }
    }
    return scan;
}

// Every transcript that may hold a live subagent: the files of the session's subagent
// folder and of each workflow run's folder, and the agents a run's journal lists as running.
struct Candidates {
    std::vector<Candidate> list;
    std::set<std::string> paths;
    std::map<std::string, std::set<std::string>> runningByRun;
    std::map<std::string, Date> journalDates;

    void add(std::filesystem::path url, std::optional<std::string> run) {
        paths.insert(url.native());
        list.push_back(Candidate{std::move(url), std::move(run)});
    }
};

Candidates gatherCandidates(const std::filesystem::path& sessionDirectory, const std::filesystem::path& subagents,
                            ClaudeSubagentLifecycle& lifecycle) {
    Candidates candidates;
    for (const auto& name : directoryEntryNames(subagents)) candidates.add(subagents / name, std::nullopt);

    auto workflows = subagents / "workflows";
    if (!isDirectory(workflows)) return candidates;
    for (const auto& run : directoryEntryNames(workflows)) {
        if (!isSafePathComponent(run)) continue;
        auto runFolder = workflows / run;
        if (!isDirectory(runFolder)) continue;
        for (const auto& name : directoryEntryNames(runFolder)) candidates.add(runFolder / name, run);
        auto running = lifecycle.runningAgentIDs(run, sessionDirectory);
        candidates.runningByRun[run] = std::set<std::string>(running.begin(), running.end());
        if (auto journal = regularFileAttributes(runFolder / "journal.jsonl"))
            candidates.journalDates[run] = journal->modificationDate;
        else
            candidates.journalDates.erase(run);
        for (const auto& id : running) {
            auto url = runFolder / ("agent-" + id + ".jsonl");
            if (!candidates.paths.contains(url.native())) candidates.add(url, run);
        }
    }
    return candidates;
}

// The subagent of one candidate, or nothing when it is not a subagent transcript, cannot be
// read, completed, or has been quiet past `window` without running evidence.
std::optional<RestoredSubagent> restoreCandidate(const Candidate& candidate, Candidates& candidates,
                                                 const std::filesystem::path& sessionDirectory,
                                                 ClaudeSubagentLifecycle& lifecycle, Date now, double window) {
    auto id = subagentIDFromFileName(candidate.url.filename().string());
    if (!id) return std::nullopt;
    const bool journalListed = candidate.run && candidates.runningByRun[*candidate.run].contains(*id);

    Date lastSeen;
    if (auto attributes = regularFileAttributes(candidate.url)) {
        lastSeen = attributes->modificationDate;
    } else if (auto date = candidate.run ? candidates.journalDates.find(*candidate.run) : candidates.journalDates.end();
               journalListed && date != candidates.journalDates.end()) {
        lastSeen = date->second;
    } else {
        return std::nullopt;
    }

    auto lines = ClaudeTranscript::tailLines(candidate.url, ClaudeTranscript::restoreWindowBytes);
    if (!lines) {
        if (!journalListed) return std::nullopt;
        lines.emplace();
    }

    auto metaURL = candidate.url;
    metaURL.replace_extension("meta.json");
    auto meta = ClaudeSubagentMeta::loadFile(metaURL, candidate.run);

    RestoredSubagent restored;
    restored.id = *id;
    restored.agentType = meta ? meta->agentType : std::nullopt;
    restored.workflowRunID = candidate.run;
    restored.meta = meta;
    restored.lastSeen = lastSeen;

    bool workflow;
    Evidence evidence;
    if (candidate.run) {
        workflow = true;
        evidence = lifecycle.workflowEvidence(*id, *candidate.run, sessionDirectory, std::nullopt);
    } else {
        workflow = (meta && meta->workflowPhase) || restored.agentType == "workflow-subagent";
        evidence = ClaudeTranscript::transcriptEvidence(candidate.url, *id, false);
    }
    if (evidence == Evidence::completed) return std::nullopt;

    auto scan = scanTail(*lines);
    restored.openTool = scan.openTool;
    restored.openToolID = scan.openToolID;
    restored.latestText = scan.latestText;

    const bool recent = now.timeIntervalSince(lastSeen) < window;
    if ((recent && (workflow || scan.active)) || (workflow && evidence == Evidence::running)) return restored;
    return std::nullopt;
}

}  // namespace

std::vector<RestoredSubagent> ClaudeTranscript::restoreSubagents(const std::string& sessionID,
                                                                 const std::filesystem::path& configDirectory, Date now,
                                                                 double window) {
    auto transcript = claudeTranscriptURL(sessionID, configDirectory);
    if (!transcript) return {};
    auto sessionDirectory = *transcript;
    sessionDirectory.replace_extension();
    auto subagents = sessionDirectory / "subagents";
    if (!isDirectory(sessionDirectory) || !isDirectory(subagents)) return {};

    ClaudeSubagentLifecycle lifecycle;
    Candidates candidates = gatherCandidates(sessionDirectory, subagents, lifecycle);
    std::vector<RestoredSubagent> kept;
    for (const auto& candidate : candidates.list)
        if (auto restored = restoreCandidate(candidate, candidates, sessionDirectory, lifecycle, now, window))
            kept.push_back(std::move(*restored));
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return claudestrings::canonicalLess(a.id, b.id); });
    return kept;
}

}  // namespace vazadar
