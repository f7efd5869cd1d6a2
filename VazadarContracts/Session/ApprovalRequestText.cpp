#include "VazadarContracts/Session/ApprovalRequestText.hpp"

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

bool ApprovalRequestText::isBlank(std::string_view text) { return unicode::trimWhitespaceAndNewlines(text).empty(); }

namespace {

const std::optional<std::string>& nonBlank(const std::optional<std::string>& text) {
    static const std::optional<std::string> absent;
    return text && !ApprovalRequestText::isBlank(*text) ? text : absent;
}

}  // namespace

ApprovalRequestText ApprovalRequestText::fromApproval(const PendingApprovalInfo& approval) {
    ApprovalRequestText out;
    if (const auto& reason = nonBlank(approval.reason)) {
        out.question = *reason;
    } else {
        out.question = "Allow " + approval.toolName + "?";
    }
    const auto& first = approval.appServerTarget ? approval.requestText : approval.command;
    const auto& second = approval.appServerTarget ? approval.command : approval.requestText;
    if (const auto& text = nonBlank(first)) {
        out.command = *text;
    } else if (const auto& other = nonBlank(second)) {
        out.command = *other;
    } else {
        out.command = approval.commandSummary;
    }
    out.cwd = nonBlank(approval.cwd);
    return out;
}

std::string ApprovalRequestText::displayText() const {
    if (question.empty()) return command;
    if (command.empty()) return question;
    return question + "\n\n" + command;
}

std::string ApprovalRequestText::detailText() const {
    std::string display = displayText();
    if (!cwd) return display;
    if (display.empty()) return *cwd;
    return display + "\n\n" + *cwd;
}

}  // namespace vazadar
