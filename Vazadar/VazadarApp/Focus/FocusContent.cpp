#include "Vazadar/VazadarApp/Focus/FocusContent.hpp"

#include <fmt/format.h>

#include "Vazadar/VazadarApp/Focus/DetailTileTextBuilder.hpp"
#include "Vazadar/VazadarApp/Text/PopoverKeyLabel.hpp"
#include "Vazadar/VazadarApp/Text/PopoverText.hpp"
#include "Vazadar/VazadarApp/Text/SessionRowModel.hpp"
#include "VazadarContracts/Session/ApprovalRequestText.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

using Role = PadFocus::Role;
using Face = FocusContent::Face;

std::string joinNonEmpty(std::initializer_list<std::string_view> parts, std::string_view separator) {
    std::string out;
    for (auto part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

std::string agentsText(int64_t count) {
    if (count == 0) return {};
    if (count == 1) return "+1 agent";
    return fmt::format("+{} agents", count);
}

int64_t lineCount(std::string_view text) { return static_cast<int64_t>(PopoverText::lineCount(text)); }

void applyApprovalFace(Face& face, const ApprovalKeyState& state, bool allow) {
    face.tone = allow ? SessionActivity::waitingPermission : SessionActivity::error;
    if (allow) face.progress = state.holdProgress;
    const auto feedback = state.feedback;
    if (!feedback) {
        face.label = allow ? "Allow" : "Deny";
        if (allow) face.detail = "hold";
        face.enabled = true;
        return;
    }
    face.enabled = false;
    const bool taken = allow ? *feedback != ApprovalFeedback::denied : *feedback != ApprovalFeedback::allowed;
    if (!taken) {
        face.label = allow ? "Allow" : "Deny";
        face.dimmed = true;
        return;
    }
    face.chosen = true;
    if (*feedback == ApprovalFeedback::sent) face.label = "Sent";
    else face.label = allow ? "Allowed" : "Denied";
}

void applySendFace(Face& face, const QuestionSendState& state) {
    switch (state.mode) {
        case QuestionSendMode::send:
            face.label = "Send";
            face.detail = state.enabled ? "hold \u00B7 " + state.bottomLine : state.bottomLine;
            break;
        case QuestionSendMode::next: face.label = "Next"; face.detail = state.bottomLine; break;
        case QuestionSendMode::answerOnMac: face.label = "Answer on computer"; face.detail = "tap"; break;
        case QuestionSendMode::sent: face.label = "Sent"; break;
        case QuestionSendMode::answered: face.label = "Answered"; break;
        case QuestionSendMode::closed: face.label = "Closed"; break;
        case QuestionSendMode::notSent: face.label = "Not sent"; break;
        case QuestionSendMode::hidden: face.label = "Hidden"; break;
    }
    face.progress = state.holdProgress;
    face.enabled = state.enabled;
    face.tone = SessionActivity::waitingQuestion;
    face.send = state;
    face.chosen = state.mode == QuestionSendMode::sent;
}

Face faceFor(const PadFocus::Button& button, const PadLayout& layout) {
    Face face;
    face.role = button.role;
    face.keyLabel = std::to_string(button.key + 1);
    const KeyContent::Focus* content = nullptr;
    if (button.key >= 0 && button.key < static_cast<int64_t>(layout.keys.size()))
        content = layout.keys[static_cast<size_t>(button.key)].as<KeyContent::Focus>();
    const FocusPart* part = content ? &content->part : nullptr;
    switch (button.role) {
        case Role::header: face.label = "Header"; break;
        case Role::text: face.label = "Text"; break;
        case Role::exit: face.label = "Press to exit"; break;
        case Role::deny:
            if (const auto* p = part ? part->as<FocusPart::ApproveDeny>() : nullptr) applyApprovalFace(face, p->state, false);
            else face.label = "Deny";
            break;
        case Role::allow:
            if (const auto* p = part ? part->as<FocusPart::ApproveAllow>() : nullptr) applyApprovalFace(face, p->state, true);
            else face.label = "Allow";
            break;
        case Role::option:
            if (const auto* p = part ? part->as<FocusPart::QuestionOption>() : nullptr) {
                face.number = p->tile.number;
                face.label = p->tile.label;
                face.detail = p->tile.detail;
                face.picked = p->tile.picked;
                face.multi = p->tile.multi;
                face.readOnly = p->tile.readOnly;
                face.dimmed = p->tile.dimmed;
                face.enabled = !p->tile.readOnly && !p->tile.dimmed;
                face.tone = SessionActivity::waitingQuestion;
            } else {
                face.label = "Option";
            }
            break;
        case Role::send:
            if (const auto* p = part ? part->as<FocusPart::QuestionSend>() : nullptr) applySendFace(face, p->state);
            else face.label = "Send";
            break;
    }
    return face;
}

}  // namespace

void hashInto(Hasher& h, const FocusContent::Face& f) {
    h.combineAll(toString(f.role), f.number, f.label, f.detail, f.progress, f.picked, f.enabled, toString(f.tone),
                 f.multi, f.readOnly, f.dimmed, f.chosen, f.send, f.keyLabel, f.grid, f.countLine);
}

std::optional<SessionSnapshot> FocusContent::firstSession(const PadLayout& layout) {
    for (const auto& key : layout.keys)
        if (const auto* focus = key.as<KeyContent::Focus>()) return focus->session;
    return std::nullopt;
}

std::string_view FocusContent::stateWord(const SessionSnapshot& session) {
    if (session.activity == SessionActivity::waitingPermission) return "Approval";
    return PopoverKeyLabel::activityTitle(session.activity);
}

std::string FocusContent::textKey() const {
    const std::string uid = session.uid();
    const std::string version = std::to_string(transcriptVersion);
    std::string key = "focus-text";
    for (std::string_view part : {std::string_view(uid), std::string_view(version), std::string_view(heading),
                                  std::string_view(body), toString(session.activity)}) {
        key += '\x01';
        key += part;
    }
    return key;
}

std::optional<FocusContent> FocusContent::make(const PadLayout& layout, const std::optional<PadFocus>& focus, Date now,
                                               const FocusTranscripts::Log* log, const std::optional<HubSummary>& hub) {
    // 1. The focused session and the question strips.
    std::optional<SessionSnapshot> found;
    std::vector<QuestionStrip> strips;
    for (const auto& key : layout.keys) {
        const auto* f = key.as<KeyContent::Focus>();
        if (!f) continue;
        if (!found) found = f->session;
        if (const auto* text = f->part.as<FocusPart::QuestionText>()) {
            const bool known = std::any_of(strips.begin(), strips.end(), [&](const QuestionStrip& s) {
                return s.header == text->strip.header && s.text == text->strip.text;
            });
            if (!known) strips.push_back(text->strip);
        }
    }
    if (!found) return std::nullopt;
    FocusContent c;
    c.session = std::move(*found);
    const SessionSnapshot& s = c.session;
    const SessionRowModel row = SessionRowModel::make(s, now);

    // 2. Header.
    c.header = DetailTileTextBuilder::make(KeyContent::session(s), now);
    c.header.focusHeader = true;
    c.header.tool = joinNonEmpty({c.header.tool, agentsText(s.subagentCount)}, " \u00B7 ");
    c.header.lines.clear();
    if (s.model && !s.model->empty()) c.header.lines.push_back(*s.model);
    if (row.host) c.header.lines.push_back("on " + *row.host);

    // 3. Exit.
    if (hub) {
        c.exit = DetailTileTextBuilder::make(KeyContent::hub(*hub), now);
    } else {
        c.exit = DetailTileTextBuilder::make(KeyContent::empty(), now);
        c.exit.kind = DetailTileText::Kind::hub;
        c.exit.title = "Hub";
    }
    c.exit.exitLine = "Press to exit";

    // 4. Request area.
    if (!strips.empty()) {
        c.heading = strips.size() == 1 ? strips.front().header : "";
        for (size_t i = 0; i < strips.size(); ++i) {
            if (i > 0) c.body += '\n';
            c.body += strips.size() == 1 ? strips[i].text : joinNonEmpty({strips[i].header, strips[i].text}, ": ");
        }
    } else if (!s.pendingApproval) {
        if (log && !log->entries.empty()) {
            size_t k = 0;
            for (size_t i = 0; i < log->entries.size(); ++i)
                if (!log->entries[i].tool) k = i;
            for (size_t i = 0; i < log->entries.size(); ++i)
                c.transcript.push_back(FocusTileLine{log->entries[i].text, i < k, log->entries[i].tool, false});
            c.transcriptVersion = log->version;
        } else if (s.messageText && !unicode::trimWhitespaceAndNewlines(*s.messageText).empty()) {
            c.body = *s.messageText;
        } else if (s.statusDetail && !s.statusDetail->empty()) {
            c.body = *s.statusDetail;
        } else if (s.toolLabel && !s.toolLabel->empty()) {
            c.body = *s.toolLabel;
        } else {
            c.body = PopoverKeyLabel::activityTitle(s.activity);
        }
    } else {
        c.heading = s.pendingApproval->toolName.empty() ? "Permission request" : s.pendingApproval->toolName;
        c.body = ApprovalRequestText::fromApproval(*s.pendingApproval).displayText();
    }

    // 5 and 6. Faces, then the option and send passes.
    int64_t optionCount = 0, pickedCount = 0;
    if (focus) {
        for (const auto& button : focus->buttons) c.faces[button.key] = faceFor(button, layout);
        for (const auto& button : focus->buttons) {
            if (button.role != Role::option) continue;
            ++optionCount;
            if (faceFor(button, layout).picked) ++pickedCount;
        }
        for (auto& [key, face] : c.faces) {
            if (face.role == Role::option) face.grid = optionCount > 3;
            if (face.role == Role::send) face.countLine = face.send ? face.send->bottomLine : "";
        }
    }

    // 7. Split header.
    c.splitHeader = SplitHeaderContent{c.header.title, c.header.provider, std::string(stateWord(s)), c.header.timer,
                                       s.agent, s.activity, s.uid(), hub ? hub->waitingCount() : 0};

    // 8. Split request.
    SplitRequestContent& r = c.splitRequest;
    r.agent = s.agent;
    r.activity = s.activity;
    if (!strips.empty()) {
        const QuestionStrip& first = strips.front();
        r.bodyKind = SplitRequestContent::Body::question;
        r.tag = first.multi ? "Question \u00B7 multi-select" : "Question \u00B7 single choice";
        r.tail = fmt::format("{} {}", optionCount, optionCount == 1 ? "option" : "options");
        r.body = first.text;
        if (first.readOnly) r.meta = "answer on computer";
        else if (first.multi) r.meta = fmt::format("{} of {} picked \u00B7 tap to toggle", pickedCount, optionCount);
        if (optionCount == 1) r.hint = "tap 1 below, then hold 9 to send";
        else if (optionCount == 0 || optionCount == 2) r.hint = "tap 1 or 2 below, then hold 9 to send";
    } else if (!s.pendingApproval) {
        r.bodyKind = SplitRequestContent::Body::prose;
        r.tag = stateWord(s);
        if (!c.body.empty()) {
            r.body = c.body;
        } else {
            size_t size = 0;
            for (const auto& line : c.transcript) size += line.text.size() + 1;
            r.body.reserve(size);
            for (size_t i = 0; i < c.transcript.size(); ++i) {
                if (i > 0) r.body += '\n';
                r.body += c.transcript[i].text;
            }
        }
        r.tail = fmt::format("{} lines", lineCount(r.body));
    } else {
        const auto& approval = *s.pendingApproval;
        const int64_t lines = lineCount(c.body);
        r.bodyKind = SplitRequestContent::Body::command;
        r.tag = (approval.toolName.empty() ? std::string("Permission") : approval.toolName) + " \u00B7 needs approval";
        const std::string where = s.cwd ? "in " + PopoverText::abbreviatingWithTilde(*s.cwd) : "";
        const std::string count = lines >= 3 ? fmt::format("{} lines", lines) : "";
        r.tail = joinNonEmpty({where, count}, " \u00B7 ");
        r.body = c.body;
    }
    return c;
}

}  // namespace vazadar
