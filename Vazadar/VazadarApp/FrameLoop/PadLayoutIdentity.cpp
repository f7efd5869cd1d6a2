#include "Vazadar/VazadarApp/FrameLoop/PadLayoutIdentity.hpp"

#include <fmt/format.h>

#include <type_traits>

namespace vazadar {
namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// An escaped part that reads exactly as the layout identity's marker word gets its t escaped.
std::string guarded(std::string_view part) {
    std::string escaped = escapeIdentityPart(part);
    if (escaped == "topic") return "%74opic";
    return escaped;
}

std::string boolText(bool value) { return value ? "true" : "false"; }

std::string quoted(std::string_view text) { return fmt::format("\"{}\"", text); }

std::string optionalText(const std::optional<std::string>& text) { return text ? quoted(*text) : "nil"; }

// The canonical text of the focus parts without an identity form of their own.
std::string canonicalText(const FocusPart& part) {
    return std::visit(
        [](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, FocusPart::Orb>) return "orb";
            else if constexpr (std::is_same_v<Case, FocusPart::Title>) return "title";
            else if constexpr (std::is_same_v<Case, FocusPart::Status>) return "status";
            else if constexpr (std::is_same_v<Case, FocusPart::Agents>) return "agents";
            else if constexpr (std::is_same_v<Case, FocusPart::Text>) return fmt::format("text(tile: {})", value.tile);
            else if constexpr (std::is_same_v<Case, FocusPart::SubagentsSummaryCase>)
                return fmt::format("subagentsSummary(summary: SubagentsSummary(shown: {}, total: {}, page: {}, pageCount: {}))",
                                   value.summary.shown, value.summary.total, value.summary.page,
                                   value.summary.pageCount);
            else return "";  // the other parts have their own forms
        },
        part.value);
}

std::string canonicalText(const Notice& notice) {
    return fmt::format("Notice(title: {}, detail: {}, tone: {})", quoted(notice.title), optionalText(notice.detail),
                       toString(notice.tone));
}

std::string focusPrefix(const SessionSnapshot& session) {
    const auto& approval = session.pendingApproval;
    const auto& question = session.pendingQuestion;
    const std::string parts[] = {
        session.uid(),
        approval ? approval->requestID : "",
        question && question->requestID ? *question->requestID : "",
        question && question->digest ? *question->digest : "",
        approval ? approval->toolName : "",
        approval ? approval->commandSummary : "",
    };
    std::string prefix = "focus";
    for (const auto& part : parts) {
        prefix += ':';
        prefix.append(guarded(part));
    }
    return prefix;
}

std::string focusIdentity(const KeyContent::Focus& focus) {
    const std::string prefix = focusPrefix(focus.session);
    const FocusPart& part = focus.part;
    if (part.is<FocusPart::ApproveDeny>()) return prefix + ":deny";
    if (part.is<FocusPart::ApproveAllow>()) return prefix + ":allow";
    if (const auto* subagent = part.as<FocusPart::Subagent>())
        return prefix + ":agent:" + guarded(subagent->subagent.id);
    if (const auto* option = part.as<FocusPart::QuestionOption>()) {
        const auto& tile = option->tile;
        return identityList({prefix, "option", std::to_string(tile.number), tile.label, tile.detail,
                             boolText(tile.picked), boolText(tile.multi), boolText(tile.readOnly),
                             boolText(tile.dimmed)});
    }
    if (const auto* text = part.as<FocusPart::QuestionText>()) {
        const auto& strip = text->strip;
        return identityList({prefix, "question", std::to_string(text->tile), std::to_string(strip.index),
                             std::to_string(strip.count), strip.header, strip.text, boolText(strip.multi),
                             boolText(strip.readOnly), boolText(strip.dimmed)});
    }
    if (const auto* other = part.as<FocusPart::QuestionOther>())
        return identityList({prefix, "other", boolText(other->readOnly), boolText(other->dimmed)});
    if (const auto* send = part.as<FocusPart::QuestionSend>()) {
        const auto& state = send->state;
        return identityList({prefix, "send", std::string(toString(state.mode)), boolText(state.enabled),
                             state.bottomLine});
    }
    return prefix + ":" + escapeIdentityPart(canonicalText(part));
}

void appendJSONString(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) out += fmt::format("\\u{:04x}", byte);
            else out += c;
        }
    }
    out += '"';
}

}  // namespace

std::string escapeIdentityPart(std::string_view part) {
    std::string text(part);
    replaceAll(text, "%", "%25");
    replaceAll(text, "|", "%7C");
    replaceAll(text, ":", "%3A");
    replaceAll(text, "\"", "%22");
    replaceAll(text, ")", "%29");
    return text;
}

std::string padModeIdentity(const PadMode& mode) {
    if (const auto* focus = mode.as<PadMode::Focus>())
        return "focus(uid: " + quoted(escapeIdentityPart(focus->uid)) + ")";
    if (const auto* subagents = mode.as<PadMode::Subagents>())
        return fmt::format("subagents(parentUID: {}, page: {})", quoted(escapeIdentityPart(subagents->parentUID)),
                           subagents->page);
    if (const auto* focus = mode.as<PadMode::SubagentFocus>())
        return fmt::format("subagentFocus(parentUID: {}, subagentUID: {}, page: {})",
                           quoted(escapeIdentityPart(focus->parentUID)), quoted(escapeIdentityPart(focus->subagentUID)),
                           focus->page);
    return "grid";
}

std::string identityList(const std::vector<std::string>& parts) {
    std::string out = "[";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ',';
        appendJSONString(out, escapeIdentityPart(parts[i]));
    }
    out += ']';
    return out;
}

std::string keyIdentity(const KeyContent& content) {
    if (const auto* session = content.as<KeyContent::Session>())
        return "session:" + escapeIdentityPart(session->session.uid());
    if (const auto* hub = content.as<KeyContent::Hub>()) {
        const auto& summary = hub->summary;
        if (const auto& target = summary.globalTarget)
            return identityList({"hub", target->sessionUID, target->destinationTopicID,
                                 std::to_string(target->destinationPage), std::to_string(target->presentationRevision)});
        return "hub:" + escapeIdentityPart(summary.waitingTarget ? summary.waitingTarget->uid : "");
    }
    if (const auto* topic = content.as<KeyContent::Topic>())
        return identityList({"topic", topic->key.topic.definition.id, std::to_string(topic->key.epoch)});
    if (const auto* focus = content.as<KeyContent::Focus>()) return focusIdentity(*focus);
    if (const auto* notice = content.as<KeyContent::NoticeCase>())
        return "notice:" + escapeIdentityPart(canonicalText(notice->notice));
    return "empty";
}

std::string topicIdentity(std::string_view topicID) {
    std::string text(topicID);
    replaceAll(text, "%", "%25");
    replaceAll(text, "|", "%7C");
    replaceAll(text, ")", "%29");
    replaceAll(text, "\"", "%22");
    replaceAll(text, "topic:", "topic%3A");
    replaceAll(text, ":topic", "%3Atopic");
    constexpr std::string_view word = "topic";
    if (text.size() >= word.size() && text.compare(text.size() - word.size(), word.size(), word) == 0)
        text.replace(text.size() - word.size(), word.size(), "t%6Fpic");
    return text;
}

std::string padLayoutIdentity(const PadLayout& layout, const std::optional<TopicPresentation>& topics) {
    std::string identity = padModeIdentity(layout.mode);
    identity += ':';
    for (size_t i = 0; i < layout.keys.size(); ++i) {
        if (i > 0) identity += '|';
        if (topics && topics->pickerOpen && i == 8) identity += "topicBack";
        else identity += keyIdentity(layout.keys[i]);
    }
    if (topics)
        identity += fmt::format(":topic:{}:{}:{}", topicIdentity(topics->active.definition.id),
                                topics->navigationRevision, topics->pickerEpoch);
    return identity;
}

}  // namespace vazadar
