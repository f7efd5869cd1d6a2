#include "Vazadar/VazadarApp/Focus/DetailTileTextBuilder.hpp"

#include <unordered_set>

#include <fmt/format.h>

#include "Vazadar/VazadarApp/Text/PopoverKeyLabel.hpp"
#include "Vazadar/VazadarApp/Text/PopoverText.hpp"
#include "Vazadar/VazadarApp/Text/SessionRowModel.hpp"
#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarContracts/Session/ApprovalRequestText.hpp"
#include "VazadarContracts/Topics/TopicHubWording.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar::DetailTileTextBuilder {

namespace {

using Kind = DetailTileText::Kind;

// ICU's general category of decimal digits (Nd).
constexpr int8_t decimalDigitCategory = 9;

// "^\d+ agents?$".
bool isAgentCountLine(std::string_view line) {
    const std::u32string cps = unicode::decodeUTF8(line);
    size_t i = 0;
    while (i < cps.size() && unicode::generalCategory(cps[i]) == decimalDigitCategory) ++i;
    if (i == 0) return false;
    std::u32string_view rest(cps.data() + i, cps.size() - i);
    return rest == U" agent" || rest == U" agents";
}

std::string agentCountText(int64_t count) {
    if (count == 1) return "+1 agent";
    return fmt::format("+{} agents", count);
}

int64_t countOf(const HubSummary& hub, SessionActivity activity) {
    auto it = hub.counts.find(activity);
    return it == hub.counts.end() ? 0 : it->second;
}

bool timerRuns(SessionActivity a) { return isWorking(a) || isWaiting(a); }

std::vector<std::string> pieces(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string joinNonEmpty(std::initializer_list<std::string_view> parts, std::string_view separator) {
    std::string out;
    for (auto part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

void buildSession(DetailTileText& t, const SessionSnapshot& s, Date now) {
    t.kind = Kind::session;
    fillSession(t, s, now);
    const SessionRowModel row = SessionRowModel::make(s, now);
    std::vector<std::string> candidates;
    if (!row.detail.empty()) candidates.push_back(row.detail);
    if ((s.activity == SessionActivity::error || s.activity == SessionActivity::thinking) && s.statusDetail) {
        std::string first = PopoverText::firstLine(*s.statusDetail);
        if (!first.empty() && !isAgentCountLine(first)) candidates.push_back(std::move(first));
    }
    if (s.pendingApproval)
        for (auto& piece : pieces(ApprovalRequestText::fromApproval(*s.pendingApproval).displayText()))
            candidates.push_back(std::move(piece));
    if (s.pendingQuestion && !s.pendingQuestion->questions.empty())
        candidates.push_back(s.pendingQuestion->questions.front().text);
    if (std::string last = PopoverText::lastNonEmptyLine(s.messageText.value_or("")); !last.empty())
        candidates.push_back(std::move(last));
    if (s.subagentCount > 0) candidates.push_back(agentCountText(s.subagentCount));
    if (row.host) candidates.push_back("on " + *row.host);
    const std::vector<std::string> excluded{t.title, t.state, t.tool};
    t.lines = uniqueTileLines(candidates, excluded);
}

void buildHub(DetailTileText& t, const HubSummary& h, const PopoverKeyLabel& label) {
    t.kind = Kind::hub;
    t.title = "Hub";
    const int64_t working = countOf(h, SessionActivity::thinking) + countOf(h, SessionActivity::tool) +
                            countOf(h, SessionActivity::streaming) + countOf(h, SessionActivity::compacting);
    const int64_t waiting = h.waitingCount();
    const int64_t errors = countOf(h, SessionActivity::error);
    if (waiting >= 1) t.state = fmt::format("{} waiting", waiting);
    else if (working >= 1) t.state = fmt::format("{} working", working);
    else t.state = "Quiet";
    t.activity = waiting >= 1 ? SessionActivity::waitingPermission
                              : (working >= 1 ? SessionActivity::thinking : SessionActivity::idle);
    if (h.pageCount > 1) t.timer = fmt::format("Page {} of {}", h.page + 1, h.pageCount);
    auto hubLines = pieces(label.hubText());
    if (hubLines.size() > 1) t.lines.assign(hubLines.begin() + 1, hubLines.end());

    std::string summary;
    if (waiting >= 1) summary = fmt::format("{} waiting", waiting);
    else if (errors >= 1) summary = fmt::format("{} {}", errors, errors == 1 ? "error" : "errors");
    else if (working >= 1) summary = fmt::format("{} working", working);
    else summary = "Quiet";

    const TopicHubWording wording(h, false);
    if (h.activeTopicID) {
        if (waiting >= 1) {
            t.state = wording.headline;
            t.lines.clear();
            if (!wording.session.empty()) t.lines.push_back(wording.session);
            if (!wording.destination.empty()) t.lines.push_back(wording.destination);
        } else if (wording.empty) {
            t.state = wording.headline;
        }
    }
    std::string target;
    if (h.globalTarget) target = h.globalTarget->displayName;
    else if (h.waitingTarget) target = h.waitingTarget->name;
    else if (h.firstWaitingName) target = *h.firstWaitingName;
    else target = "none waiting";
    std::string where;
    if (h.activeTopicID) where = wording.destination;
    else if (h.waitingTarget) where = h.waitingTarget->pageLabel();
    t.hubAccessibility = joinNonEmpty({"Hub", wording.empty ? wording.headline : summary, target, where}, ", ");
}

}  // namespace

void fillSession(DetailTileText& t, const SessionSnapshot& s, Date now) {
    t.uid = s.uid();
    t.title = s.title;
    t.agent = s.agent;
    t.isRemote = s.host != localHost;
    t.provider = AgentDescriptor::lookup(s.agent).displayName;
    t.activity = s.activity;
    t.state = PopoverKeyLabel::activityTitle(s.activity);
    t.tool.clear();
    if (s.activity == SessionActivity::tool || isWaiting(s.activity)) {
        t.tool = PopoverText::splitLeadingWord(s.toolLabel.value_or("")).first;
        if (t.tool.empty() && s.pendingApproval) t.tool = s.pendingApproval->toolName;
    }
    t.timer = PopoverText::countdownText(timerRuns(s.activity), now.timeIntervalSince(s.activitySince));
}

std::vector<std::string> uniqueTileLines(std::span<const std::string> candidates, std::span<const std::string> excluding) {
    std::unordered_set<std::string> seen;
    for (const auto& e : excluding)
        if (!e.empty()) seen.insert(e);
    std::vector<std::string> out;
    for (const auto& c : candidates) {
        std::string line(PopoverText::trimHorizontal(c));
        if (line.empty() || !seen.insert(line).second) continue;
        out.push_back(std::move(line));
    }
    return out;
}

DetailTileText make(const KeyContent& content, Date now) {
    DetailTileText t(Kind::empty);
    const PopoverKeyLabel label = PopoverKeyLabel::make(content, false);
    if (const auto* c = content.as<KeyContent::Session>()) {
        buildSession(t, c->session, now);
    } else if (const auto* c = content.as<KeyContent::Hub>()) {
        buildHub(t, c->summary, label);
    } else if (const auto* c = content.as<KeyContent::Topic>()) {
        t.kind = Kind::other;
        t.title = c->key.title();
        auto counts = c->key.countLines();
        t.state = counts[0];
        t.lines = {counts[1]};
        t.hubAccessibility = c->key.accessibilityLabel();
    } else if (content.is<KeyContent::Focus>() || content.is<KeyContent::NoticeCase>()) {
        t.kind = Kind::other;
        t.title = label.title;
        if (label.session) {
            fillSession(t, *label.session, now);
            t.title = label.title;
        }
        const std::vector<std::string> excluded{t.title};
        t.lines = uniqueTileLines(pieces(label.detail), excluded);
        if (const auto* focus = content.as<KeyContent::Focus>(); focus && label.session &&
                                                                  label.session->uid() == focus->session.uid()) {
            t.lines.push_back(focus->session.title);
            t.lines = uniqueTileLines(t.lines, excluded);
        }
    } else {
        t.kind = Kind::empty;
        t.title = label.title;
    }
    return t;
}

}  // namespace vazadar::DetailTileTextBuilder
