#include "VazadarSessions/Sources/ZCode/ZCodeTaskState.hpp"

#include <algorithm>
#include <filesystem>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"

namespace vazadar {

namespace {

constexpr size_t titleLimit = 80;
constexpr double childLinger = 30;

const ZCodeRunningTool* firstTool(const std::vector<ZCodeRunningTool>& tools, bool (*test)(const ZCodeRunningTool&)) {
    auto found = std::find_if(tools.begin(), tools.end(), test);
    return found == tools.end() ? nullptr : &*found;
}

bool asksPermission(const ZCodeRunningTool& tool) { return tool.approval == "requested"; }
bool asksQuestion(const ZCodeRunningTool& tool) { return isQuestionToolName(tool.name); }

void addPresent(std::vector<Date>& dates, const std::optional<Date>& date) {
    if (date) dates.push_back(*date);
}

void addToolStarts(std::vector<Date>& dates, const std::vector<ZCodeRunningTool>& tools) {
    for (const auto& tool : tools) addPresent(dates, tool.startedAt);
}

std::string lastCharacters(const std::string& text, size_t count) {
    auto scalars = unicode::decodeUTF8(text);
    if (scalars.size() <= count) return text;
    return unicode::encodeUTF8(std::u32string(scalars.end() - static_cast<std::ptrdiff_t>(count), scalars.end()));
}

}  // namespace

std::optional<Date> latestDate(const std::vector<Date>& dates) {
    if (dates.empty()) return std::nullopt;
    return *std::max_element(dates.begin(), dates.end());
}

DerivedActivity ZCodeTaskState::activity(Date now, const ZCodeEngineStatus& engine, const SessionTimings& timings) const {
    if (!facts) {
        bool starting = createdAt && now.timeIntervalSince(*createdAt) < timings.startingWindow;
        return {starting ? SessionActivity::starting : SessionActivity::idle};
    }
    const ZCodeSessionFacts& f = *facts;
    if (f.turnIsOpen()) {
        if (!engine.running) return {SessionActivity::offline, std::nullopt, "ZCode not running"};
        if (engine.startedAt && f.turnStartedAt && *f.turnStartedAt < *engine.startedAt)
            return {SessionActivity::idle, std::nullopt, "interrupted"};
        if (f.compactingSince) return {SessionActivity::compacting};
        if (auto tool = firstTool(f.tools, asksPermission))
            return {SessionActivity::waitingPermission, tool->label, tool->label};
        if (auto tool = firstTool(f.tools, asksQuestion))
            return {SessionActivity::waitingQuestion, tool->label, tool->question.value_or("question")};
        if (!f.tools.empty()) {
            const auto& tool = f.tools.front();
            return {SessionActivity::tool, tool.label, agentsText(), toolKindFor(tool.name, std::nullopt)};
        }
        if (f.text && f.textEndedAt && now.timeIntervalSince(*f.textEndedAt) <= timings.streamingWindow)
            return {SessionActivity::streaming};
        return {SessionActivity::thinking, std::nullopt, agentsText()};
    }
    bool endUnseen = acknowledgedTurn != f.turnID && (unread || endedWhileWatched);
    if (f.turnStatus == "completed") return {endUnseen ? SessionActivity::done : SessionActivity::idle};
    if (f.turnStatus == "error") {
        if (!endUnseen) return {SessionActivity::idle};
        return {SessionActivity::error, std::nullopt, f.errorDetail.value_or("error")};
    }
    if (f.turnStatus == "cancelled") return {SessionActivity::idle, std::nullopt, "interrupted"};
    return {SessionActivity::idle};
}

std::optional<std::string> ZCodeTaskState::title() const {
    if (indexTitle && !indexTitle->empty()) return indexTitle;
    if (facts && facts->title && !facts->title->empty()) return facts->title;
    return std::nullopt;
}

std::string ZCodeTaskState::displayTitle() const {
    if (auto text = title()) return singleLine(firstLine(*text), titleLimit);
    if (auto directory = workspaceDirectory()) {
        std::string name = std::filesystem::path(*directory).filename().string();
        if (name.empty()) name = std::filesystem::path(*directory).parent_path().filename().string();
        if (!name.empty() && name != "/") return name;
    }
    return "ZCode " + lastCharacters(id, 6);
}

std::optional<std::string> ZCodeTaskState::workspaceDirectory() const {
    if (workspacePath && !workspacePath->empty()) return workspacePath;
    if (facts) return facts->directory;
    return std::nullopt;
}

std::optional<std::string> ZCodeTaskState::modelName() const {
    if (facts && facts->model) return facts->model;
    if (!indexModel || indexModel->empty()) return std::nullopt;
    std::string_view value = *indexModel;
    std::string_view last = value;
    size_t start = 0;
    while (start <= value.size()) {
        size_t slash = value.find('/', start);
        std::string_view piece = value.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!piece.empty()) last = piece;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    size_t dollar = last.find('$');
    std::string_view name = last;
    if (dollar != std::string_view::npos) {
        name = last.substr(0, dollar);
        if (name.empty()) name = last.substr(dollar + 1);
    }
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

Date ZCodeTaskState::lastActivityAt() const {
    std::vector<Date> dates;
    addPresent(dates, indexUpdatedAt);
    addPresent(dates, createdAt);
    if (facts) {
        addPresent(dates, facts->updatedAt);
        addPresent(dates, facts->turnStartedAt);
        addPresent(dates, facts->turnEndedAt);
        addPresent(dates, facts->textEndedAt);
        addToolStarts(dates, facts->tools);
    }
    return latestDate(dates).value_or(firstSeenAt);
}

std::optional<std::string> ZCodeTaskState::agentsText() const {
    if (subagentCount == 0) return std::nullopt;
    if (subagentCount == 1) return "1 agent";
    return std::to_string(subagentCount) + " agents";
}

std::vector<SubagentSnapshot> ZCodeTaskState::subagents(const std::string& parentUID, Date now,
                                                        const ZCodeEngineStatus& engine,
                                                        const SessionTimings& timings) const {
    std::vector<SubagentSnapshot> result;
    if (!facts) return result;
    for (const auto& child : facts->children)
        if (auto snapshot = zcodeSubagentSnapshot(child, parentUID, now, engine, timings))
            result.push_back(std::move(*snapshot));
    return result;
}

std::optional<SubagentSnapshot> zcodeSubagentSnapshot(const ZCodeChildFacts& child, const std::string& parentUID,
                                                      Date now, const ZCodeEngineStatus& engine,
                                                      const SessionTimings& timings) {
    std::vector<Date> dates;
    addPresent(dates, child.turnStartedAt);
    addPresent(dates, child.turnEndedAt);
    addPresent(dates, child.textEndedAt);
    addPresent(dates, child.updatedAt);
    addToolStarts(dates, child.tools);
    Date last = latestDate(dates).value_or(now);

    DerivedActivity derived;
    Date since;
    std::optional<Date> doneAt;
    if (!child.turnIsOpen()) {
        if (!child.turnEndedAt || now.timeIntervalSince(*child.turnEndedAt) >= childLinger) return std::nullopt;
        if (child.turnStatus == "error") derived = {SessionActivity::error, std::nullopt, child.errorDetail.value_or("error")};
        else if (child.turnStatus == "cancelled") derived = {SessionActivity::idle, std::nullopt, "interrupted"};
        else derived = {SessionActivity::done};
        doneAt = child.turnEndedAt;
        since = *child.turnEndedAt;
    } else {
        if (!engine.running) return std::nullopt;
        if (engine.startedAt && child.turnStartedAt.value_or(Date::distantPast()) < *engine.startedAt) return std::nullopt;
        if (auto tool = firstTool(child.tools, asksPermission)) {
            derived = {SessionActivity::waitingPermission, std::nullopt, tool->label};
        } else if (auto question = firstTool(child.tools, asksQuestion)) {
            derived = {SessionActivity::waitingQuestion, std::nullopt, question->question.value_or("question")};
        } else if (!child.tools.empty()) {
            const auto& tool = child.tools.front();
            derived = {SessionActivity::tool, tool.label, std::nullopt, toolKindFor(tool.name, std::nullopt)};
        } else if (child.text && child.textEndedAt &&
                   now.timeIntervalSince(*child.textEndedAt) <= timings.streamingWindow) {
            derived = {SessionActivity::streaming};
        } else {
            derived = {SessionActivity::thinking};
        }
        since = child.turnStartedAt.value_or(last);
    }
    std::string name;
    if (child.title && !child.title->empty()) name = singleLine(firstLine(*child.title), titleLimit);
    else if (child.agent && !child.agent->empty()) name = *child.agent;
    else name = "agent";
    std::optional<std::string> agentType;
    if (child.agent && !child.agent->empty()) agentType = child.agent;
    return SubagentSnapshot::make(child.id, parentUID, std::move(name), std::move(agentType), derived.activity, since,
                                  child.turnStartedAt.value_or(last), derived.toolLabel, derived.toolKind, child.text,
                                  derived.statusDetail, last, doneAt, 0, false, std::nullopt);
}

}  // namespace vazadar
