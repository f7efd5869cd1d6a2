#include "VazadarScenes/Simulator/KeypadSimStateRow.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarPlatform/Base/TextLines.hpp"
#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"

namespace vazadar {

namespace {

// Hold progress as a whole percentage, halves away from zero.
std::string percent(double progress) { return std::to_string(saturatingIntegerCast<int64_t>(std::round(progress * 100))) + "%"; }

std::string feedbackWord(const ApprovalKeyState& state) {
    return state.feedback ? std::string(toString(*state.feedback)) : "hold";
}

std::string focusToken(const FocusPart& part) {
    using P = FocusPart;
    if (part.is<P::Orb>()) return "orb";
    if (part.is<P::Title>()) return "title";
    if (part.is<P::Status>()) return "status";
    if (part.is<P::Agents>()) return "agents";
    if (part.is<P::Subagent>()) return "subagent";
    if (part.is<P::SubagentsSummaryCase>()) return "subagentsSummary";
    if (const auto* text = part.as<P::Text>()) return "text" + std::to_string(text->tile);
    if (const auto* deny = part.as<P::ApproveDeny>())
        return "approveDeny " + feedbackWord(deny->state) + " " + percent(deny->state.holdProgress);
    if (const auto* allow = part.as<P::ApproveAllow>())
        return "approveAllow " + feedbackWord(allow->state) + " " + percent(allow->state.holdProgress);
    if (const auto* option = part.as<P::QuestionOption>())
        return "questionOption " + std::to_string(option->tile.number) + (option->tile.picked ? " picked" : " unpicked");
    if (const auto* text = part.as<P::QuestionText>())
        return "questionText" + std::to_string(text->tile) + " " + std::to_string(text->strip.index + 1) + "/" +
               std::to_string(text->strip.count) + " " + text->strip.header;
    if (const auto* other = part.as<P::QuestionOther>())
        return std::string("questionOther") + (other->readOnly ? " readOnly" : "") + (other->dimmed ? " dimmed" : "");
    const auto& send = part.as<P::QuestionSend>()->state;
    std::string token = "questionSend " + std::string(toString(send.mode));
    if (send.enabled) token += " enabled";
    if (send.holdProgress > 0) token += " hold=" + percent(send.holdProgress);
    return token + " " + send.bottomLine;
}

// The first present of the detail, the tool label and the message, even when empty.
std::string sessionText(const SessionSnapshot& s) {
    if (s.statusDetail) return stateRowFirstLine(*s.statusDetail);
    if (s.toolLabel) return stateRowFirstLine(*s.toolLabel);
    if (s.messageText) return stateRowFirstLine(*s.messageText);
    return {};
}

bool waitsForAnswer(SessionActivity a) {
    return a == SessionActivity::waitingPermission || a == SessionActivity::waitingQuestion;
}

}  // namespace

std::string stateRowFirstLine(std::string_view text) {
    const auto lines = unicode::nonEmptyLines(text);
    if (lines.empty()) return {};
    std::string line(lines.front());
    std::replace(line.begin(), line.end(), '\t', ' ');
    return line;
}

std::string KeypadSimStateRow::description() const {
    char number[400];  // the largest double, fixed with two decimals, needs 312
    const auto written = std::to_chars(number, number + sizeof number, since, std::chars_format::fixed, 2);
    const std::string_view sinceText(number, static_cast<size_t>(written.ptr - number));
    std::string out = std::to_string(frame);
    out += '\t';
    out += std::to_string(slot);
    out += '\t';
    out += session;
    out += '\t';
    out += state;
    out += '\t';
    out += sinceText;
    out += '\t';
    out += text;
    return out;
}

KeypadSimStateRow KeypadSimStateRow::of(const KeyContent& key, int64_t frame, int64_t slot) {
    KeypadSimStateRow row{.frame = frame, .slot = slot, .session = "-", .state = "", .since = 0, .text = ""};
    if (const auto* s = key.as<KeyContent::Session>()) {
        row.session = s->session.uid();
        row.state = toString(s->session.activity);
        row.since = s->session.activitySince.timeIntervalSince(sceneEpoch);
        row.text = sessionText(s->session);
    } else if (const auto* focus = key.as<KeyContent::Focus>()) {
        row.session = focus->session.uid();
        row.state = std::string(toString(focus->session.activity)) + " " + focusToken(focus->part);
        row.text = stateRowFirstLine(focus->session.title);
    } else if (const auto* hub = key.as<KeyContent::Hub>()) {
        const auto& activities = hub->summary.pageActivities;
        row.session = "hub";
        row.state = "hub-" + std::to_string(std::count_if(activities.begin(), activities.end(), waitsForAnswer)) + " waiting";
        row.text = stateRowFirstLine(hub->summary.firstWaitingName.value_or(""));
    } else if (const auto* topic = key.as<KeyContent::Topic>()) {
        row.state = "topic";
        row.text = stateRowFirstLine(topic->key.title());
    } else if (const auto* notice = key.as<KeyContent::NoticeCase>()) {
        row.state = "notice";
        row.text = stateRowFirstLine(notice->notice.title);
    } else {
        row.state = "empty";
    }
    return row;
}

std::vector<KeypadSimStateRow> KeypadSimStateRow::rows(const Scene& scene, int64_t sceneFrameStart, int64_t frames) {
    std::vector<KeypadSimStateRow> out;
    // No rows for a clip without frames or one whose last scene frame does not fit 64 bits.
    if (frames <= 0 || sceneFrameStart > std::numeric_limits<int64_t>::max() - frames) return out;
    out.reserve(static_cast<size_t>(frames) * PadLayout::keyCount);
    const std::string modeLabel = "HID";
    const PadLayoutPlanner::CanDecide canDecide = [](const PendingApprovalInfo&) { return false; };
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(sceneFrameStart + i) / sceneFramesPerSecond;
        const auto sessions = scene.sessions(t);
        const PadMode mode = scene.mode(t);
        const auto approval = scene.approval(t);
        const auto question = scene.question(t);
        const PadPlan plan = PadLayoutPlanner::plan(sessions, 0, mode, modeLabel, approval, question,
                                                    scene.answerAgents, std::nullopt, canDecide);
        for (size_t k = 0; k < plan.layout.keys.size(); ++k)
            out.push_back(of(plan.layout.keys[k], i, static_cast<int64_t>(k)));
    }
    return out;
}

}  // namespace vazadar
