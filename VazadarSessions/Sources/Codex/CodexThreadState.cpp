#include "VazadarSessions/Sources/Codex/CodexThreadState.hpp"

#include <algorithm>

#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"
#include "VazadarSessions/Records/CmuxLocation.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"
#include "VazadarSessions/Records/SessionPresentation.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

template <class T>
void capFront(std::vector<T>& list, size_t limit) {
    if (list.size() > limit) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - limit));
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

Date CodexThreadState::recency() const {
    Date a = lastRecordAt.value_or(Date::distantPast());
    Date b = dbRecencyAt.value_or(Date::distantPast());
    return a < b ? b : a;
}

const CodexOpenTool* CodexThreadState::newestBlockingTool() const {
    for (auto it = openTools.rbegin(); it != openTools.rend(); ++it)
        if (it->blocksOnUser) return &*it;
    return nullptr;
}

void CodexThreadState::noteTurnActivity(Date at) {
    if (!turnActivityAt || *turnActivityAt < at) turnActivityAt = at;
}

void CodexThreadState::noteAnyActivity(Date at) {
    if (!anyActivityAt || *anyActivityAt < at) anyActivityAt = at;
}

void CodexThreadState::recordTurn(const std::optional<std::string>& turn) {
    if (!turn) return;
    std::erase(turns, *turn);
    turns.push_back(*turn);
    capFront(turns, listLimit);
}

void CodexThreadState::beginTurn(const std::optional<std::string>& turn) {
    turnOpen = true;
    turnID = turn;
    recordTurn(turn);
    openTools.clear();
    errorDetail.reset();
    doneAt.reset();
    interrupted = false;
    message.reset();
    messageID.reset();
    lastMessageAt.reset();
    hookPermission.reset();
    hookPermissionToolID.reset();
    hookCompacting = false;
    closedHookTurn.reset();
    finishedToolIDs.clear();
}

void CodexThreadState::setMessage(const std::string& text, const std::string& messageId, Date at) {
    if (message && unicode::trimWhitespaceAndNewlines(*message) == unicode::trimWhitespaceAndNewlines(text)) return;
    message = text;
    messageID = messageId;
    if (!lastMessageAt) lastMessageAt = at;
}

void CodexThreadState::resetTranscript() {
    turns.clear();
    hookPermission.reset();
    hookPermissionToolID.reset();
    hookCompacting = false;
    closedHookTurn.reset();
    finishedToolIDs.clear();
    hookCheckAt.reset();
    turnOpen = false;
    turnID.reset();
    everStarted = false;
    openTools.clear();
    errorDetail.reset();
    doneAt.reset();
    interrupted = false;
    lastOrdinal.reset();
    message.reset();
    messageID.reset();
    lastMessageAt.reset();
}

bool CodexThreadState::applyHook(const HookEvent& event, Date t) {
    const std::string& name = event.name.rawValue;
    const JSONValue& p = event.payload;
    if (name == "PermissionRequest") return true;

    CmuxLocation cmux = CmuxLocation::fromHookPayload(p);
    if (cmux.workspaceID) cmuxWorkspaceID = std::move(cmux.workspaceID);
    if (cmux.panelID) cmuxPanelID = std::move(cmux.panelID);
    auto h = payload::nonEmptyString(p, "turn_id");
    lastHookAt = t;

    bool newTurn = false;
    if (h) {
        if (!turns.empty() && turns.back() != *h && contains(turns, *h)) return false;
        newTurn = !contains(turns, *h);
    }

    auto closeTurnBookkeeping = [&] {
        if (h) closedHookTurn = h;
        else if (!turns.empty()) closedHookTurn = turns.back();
        else closedHookTurn.reset();
        endTurn(t);
    };

    if (name == "UserPromptSubmit") {
        lastPromptHookAt = t;
        hookCheckAt.reset();
        missedPromptHook = false;
        if (!newTurn && h) return true;
        if (!newTurn && !h && turnOpen) return true;
        beginTurn(h);
        noteTurnActivity(t);
        return true;
    }
    if (name == "PreCompact") {
        hookCompacting = true;
        return true;
    }
    if (name == "PostCompact") {
        hookCompacting = false;
        return true;
    }
    if (name == "Stop") {
        if (newTurn) return false;
        closeTurnBookkeeping();
        interrupted = false;
        errorDetail.reset();
        doneAt = t;
        if (auto m = payload::nonEmptyString(p, "last_assistant_message")) {
            std::string suffix = h ? *h : turnID ? *turnID : secondsText(t);
            setMessage(*m, "final:" + suffix, t);
        }
        return true;
    }
    if (name == "Interrupt") {
        if (newTurn) return false;
        closeTurnBookkeeping();
        doneAt.reset();
        interrupted = true;
        return true;
    }
    if (name != "PreToolUse" && name != "PostToolUse") return true;

    if (h && closedHookTurn == h) return false;
    if (!newTurn && !turnOpen) return false;
    if (newTurn && turnOpen) return false;
    if (newTurn) beginTurn(h);
    auto u = payload::nonEmptyString(p, "tool_use_id");
    if (name == "PreToolUse") return startHookTool(p, u);
    finishHookTool(u);
    return true;
}

bool CodexThreadState::startHookTool(const JSONValue& p, const std::optional<std::string>& u) {
    if (!u) return true;
    if (auto it = std::find(finishedToolIDs.begin(), finishedToolIDs.end(), *u); it != finishedToolIDs.end()) {
        finishedToolIDs.erase(it);
        return false;
    }
    auto toolName = payload::string(p, "tool_name");
    std::string label = payload::nonEmptyString(p, "tool_label").value_or(toolName.value_or("Tool"));
    ToolKind kind = toolKindFor(toolName.value_or(""), std::nullopt);
    openTool(CodexOpenTool{*u, label, std::nullopt, {}, std::nullopt, false, false, kind});
    return true;
}

void CodexThreadState::finishHookTool(const std::optional<std::string>& u) {
    if (!hookPermissionToolID || !u || *hookPermissionToolID == *u) {
        hookPermission.reset();
        hookPermissionToolID.reset();
        if (!u) return;
    }
    auto before = openTools.size();
    std::erase_if(openTools, [&](const CodexOpenTool& tool) { return tool.callID == *u; });
    if (openTools.size() == before) {
        finishedToolIDs.push_back(*u);
        capFront(finishedToolIDs, listLimit);
    }
}

void CodexThreadState::openTool(CodexOpenTool tool) {
    std::erase_if(openTools, [&](const CodexOpenTool& open) { return open.callID == tool.callID; });
    openTools.push_back(std::move(tool));
    capFront(openTools, listLimit);
}

void CodexThreadState::endTurn(Date at) {
    noteTurnActivity(at);
    turnOpen = false;
    openTools.clear();
    hookPermission.reset();
    hookPermissionToolID.reset();
    hookCompacting = false;
}

bool CodexThreadState::endRolloutTurn(const std::optional<std::string>& turn, Date at) {
    everStarted = true;
    bool lateEnd = turn && !turns.empty() && turns.back() != *turn && contains(turns, *turn);
    if (lateEnd) return false;
    endTurn(at);
    recordTurn(turn);
    return true;
}

void CodexThreadState::startRolloutTurn(const std::optional<std::string>& turn, Date at, Date now) {
    everStarted = true;
    if (turn && closedHookTurn == turn) return;
    bool alreadyOpen = turn && !turns.empty() && turns.back() == *turn && turnOpen;
    if (!alreadyOpen) {
        beginTurn(turn);
        missedPromptHook = false;
    }
    noteTurnActivity(at);
    if (at < firstSeenAt && metaRecordAt && firstSeenAt.timeIntervalSince(*metaRecordAt) > 10) return;
    if (now.timeIntervalSince(at) > 10) return;
    if (lastPromptHookAt && !(*lastPromptHookAt < at.addingTimeInterval(-3))) return;
    hookCheckAt = at;
}

bool CodexThreadState::applyRolloutRecord(const CodexRolloutRecord& record, Date now) {
    using namespace CodexRolloutEvents;
    if (record.ordinal) {
        if (lastOrdinal && *lastOrdinal >= *record.ordinal) return false;
        lastOrdinal = record.ordinal;
    }
    Date t = record.timestamp.value_or(now);
    if (now < t) t = now;
    if (!lastRecordAt || *lastRecordAt < t) lastRecordAt = t;
    if (std::holds_alternative<ToolStarted>(record.event) || std::holds_alternative<ToolFinished>(record.event) ||
        std::holds_alternative<CommandCompleted>(record.event) || std::holds_alternative<AgentMessage>(record.event))
        noteAnyActivity(t);

    auto finalMessageID = [&](const std::optional<std::string>& turn) {
        return "final:" + (turn ? *turn : turnID ? *turnID : secondsText(t));
    };

    if (const auto* e = std::get_if<SessionMeta>(&record.event)) {
        if (!meta) noteTurnActivity(t);
        if (!metaRecordAt) metaRecordAt = t;
        meta = e->meta;
    } else if (const auto* e = std::get_if<TurnContext>(&record.event)) {
        if (e->cwd) contextCwd = e->cwd;
        if (e->model) contextModel = e->model;
    } else if (const auto* e = std::get_if<TaskStarted>(&record.event)) {
        startRolloutTurn(e->turnID, t, now);
    } else if (const auto* e = std::get_if<TaskComplete>(&record.event)) {
        if (!endRolloutTurn(e->turnID, t)) return true;
        interrupted = false;
        errorDetail = e->error;
        if (e->error) doneAt.reset();
        else doneAt = t;
        if (e->lastMessage) setMessage(*e->lastMessage, finalMessageID(e->turnID), t);
    } else if (const auto* e = std::get_if<TurnAborted>(&record.event)) {
        if (!endRolloutTurn(e->turnID, t)) return true;
        doneAt.reset();
        interrupted = true;
    } else if (const auto* e = std::get_if<ToolStarted>(&record.event)) {
        if (e->blocksOnUser) noteTurnActivity(t);
        openTool(CodexOpenTool{e->callID, e->label, e->question, e->questions, record.requestText, e->blocksOnUser,
                               e->label == "Running", e->kind});
        if (hookPermission && !hookPermissionToolID && !(t > hookPermission->since)) hookPermissionToolID = e->callID;
    } else if (const auto* e = std::get_if<ToolFinished>(&record.event)) {
        std::erase_if(openTools, [&](const CodexOpenTool& tool) { return tool.callID == e->callID; });
        if (hookPermission && hookPermissionToolID == e->callID) {
            hookPermission.reset();
            hookPermissionToolID.reset();
        }
    } else if (const auto* e = std::get_if<CommandCompleted>(&record.event)) {
        for (auto it = openTools.rbegin(); it != openTools.rend(); ++it) {
            if (!it->refinable) continue;
            if (hookPermission && t > hookPermission->since && hookPermissionToolID == it->callID) {
                hookPermission.reset();
                hookPermissionToolID.reset();
            }
            it->label = e->label;
            break;
        }
    } else if (const auto* e = std::get_if<AgentMessage>(&record.event)) {
        message = e->text;
        messageID = e->id;
        lastMessageAt = t;
    }
    return true;
}

namespace {
struct KindAndOriginator {
    std::optional<CodexThreadKind> kind;
    std::optional<std::string> originator;
};
KindAndOriginator kindAndOriginator(const CodexThreadState& s) {
    KindAndOriginator out;
    out.kind = s.meta ? std::optional(s.meta->kind) : s.dbKind;
    out.originator = s.meta && s.meta->originator ? s.meta->originator : s.dbOriginator;
    return out;
}
}  // namespace

bool CodexThreadState::isCLISession() const {
    auto [kind, originator] = kindAndOriginator(*this);
    if (!kind || !kind->user()) return false;
    return kind->user()->source == "cli" || originator == "codex-tui";
}

bool CodexThreadState::isExecSession() const {
    auto [kind, originator] = kindAndOriginator(*this);
    return kind && kind->user() && kind->user()->source == "exec";
}

bool CodexThreadState::isCodexAppThread() const {
    auto [kind, originator] = kindAndOriginator(*this);
    return kind && kind->user() && originator == "codex-app";
}

std::optional<std::string> CodexThreadState::cwd() const {
    if (contextCwd) return contextCwd;
    if (dbCwd) return dbCwd;
    if (meta && meta->cwd) return meta->cwd;
    return std::nullopt;
}

std::string CodexThreadState::title() const {
    std::vector<const std::optional<std::string>*> candidates{&dbName};
    if (isExecSession()) {
        candidates.push_back(&dbTitle);
        candidates.push_back(&indexName);
    } else {
        candidates.push_back(&indexName);
        candidates.push_back(&dbTitle);
    }
    for (const auto* candidate : candidates) {
        if (!*candidate) continue;
        std::string trimmed(unicode::trimWhitespaceAndNewlines(**candidate));
        std::string line = trimmed.substr(0, trimmed.find('\n'));
        if (!unicode::trimWhitespaceAndNewlines(line).empty()) return singleLine(line, 80);
    }
    if (auto folder = cwd()) {
        std::string path = *folder;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        std::string last = path == "/" ? "/" : path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
        if (!last.empty() && last != "/") return last;
    }
    auto clusters = unicode::graphemeClusters(id);
    size_t keep = std::min<size_t>(6, clusters.size());
    std::string suffix;
    for (size_t i = clusters.size() - keep; i < clusters.size(); ++i) suffix += clusters[i];
    return "Codex " + suffix;
}

std::optional<std::string> CodexThreadState::entrypoint() const {
    auto [kind, originator] = kindAndOriginator(*this);
    if (!originator) return std::nullopt;
    std::string text = unicode::lowercased(*originator);
    std::replace(text.begin(), text.end(), ' ', '-');
    return text;
}

std::optional<std::string> CodexThreadState::pendingRequestText() const {
    const CodexOpenTool* tool = newestBlockingTool();
    return tool ? tool->requestText : std::nullopt;
}

std::vector<QuestionSpec> CodexThreadState::pendingQuestions() const {
    const CodexOpenTool* tool = newestBlockingTool();
    return tool ? tool->questions : std::vector<QuestionSpec>{};
}

std::optional<std::string> CodexThreadState::subagentSummary() const {
    return SessionPresentation::agentCountText(subagentCount);
}

DerivedActivity CodexThreadState::presentedActivity(const CodexEngineStatus& engine, Date now,
                                                    const SessionTimings& timings, bool includeHookPermission) const {
    using A = SessionActivity;
    CodexEngineStatus effective = engine;
    if (isCLISession() || nativeEngineObserved) effective = CodexEngineStatus{nativeEngineRunning, std::nullopt};
    else if (isExecSession() || isCodexAppThread()) effective = CodexEngineStatus{true, std::nullopt};

    if (!effective.running) return {A::offline, std::nullopt, "Codex not running"};
    if (errorDetail) return {A::error, std::nullopt, errorDetail};
    if (isWorking() && effective.startedAt && lastRecordAt && *lastRecordAt < *effective.startedAt)
        return {A::idle, std::nullopt, "interrupted"};
    if (includeHookPermission && hookPermission)
        return {A::waitingPermission, std::nullopt, hookPermission->label.value_or("permission")};
    if (const CodexOpenTool* blocking = newestBlockingTool())
        return {A::waitingQuestion, std::nullopt, blocking->question.value_or("question")};
    if (hookCompacting) return {A::compacting};
    if (!openTools.empty()) return {A::tool, openTools.back().label, subagentSummary(), openTools.back().kind};
    if (lastMessageAt && now.timeIntervalSince(*lastMessageAt) < timings.streamingWindow && message) return {A::streaming};
    if (turnOpen) return {A::thinking, std::nullopt, subagentSummary()};
    if (doneAt && now.timeIntervalSince(*doneAt) < timings.doneDecay) return {A::done};
    if (meta && !everStarted && now.timeIntervalSince(firstSeenAt) < timings.startingWindow) return {A::starting};
    return {A::idle, std::nullopt, interrupted ? std::optional<std::string>("interrupted") : std::nullopt};
}

}  // namespace vazadar
