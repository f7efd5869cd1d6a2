#include "Vazadar/VazadarApp/Text/SessionRowModel.hpp"

#include <fmt/format.h>

#include "Vazadar/VazadarApp/Text/PopoverText.hpp"

namespace vazadar {

namespace {

std::string agentCountText(int64_t count) {
    if (count < 1) return {};
    if (count == 1) return "+1 agent";
    return fmt::format("+{} agents", count);
}

}  // namespace

SessionRowModel SessionRowModel::make(const SessionSnapshot& s, Date now) {
    using namespace PopoverText;
    SessionRowModel row;
    row.id = s.uid();
    row.agent = s.agent;
    row.title = s.title;
    row.activity = s.activity;
    row.since = s.activitySince;
    if (s.host != localHost) row.host = s.host;
    row.caret = s.activity == SessionActivity::streaming;

    const std::string tool = s.toolLabel.value_or("");
    const std::string message = s.messageText.value_or("");
    switch (s.activity) {
        case SessionActivity::empty: break;
        case SessionActivity::starting:
            row.tag = "Starting";
            if (s.cwd) row.detail = abbreviatingWithTilde(*s.cwd);
            break;
        case SessionActivity::idle:
            row.tag = "Idle";
            row.detail = s.statusDetail ? firstLine(*s.statusDetail)
                                        : "last turn " + relativeAgeText(now.timeIntervalSince(s.lastEventAt));
            break;
        case SessionActivity::thinking:
            row.tag = "Thinking";
            row.detail = agentCountText(s.subagentCount);
            break;
        case SessionActivity::tool: {
            auto [word, rest] = splitLeadingWord(tool);
            row.tag = word.empty() ? "Tool" : word;
            row.detail = !rest.empty() ? rest : agentCountText(s.subagentCount);
            break;
        }
        case SessionActivity::streaming:
            row.tag = "Writing";
            row.detail = lastNonEmptyLine(message);
            break;
        case SessionActivity::waitingPermission: {
            auto [word, rest] = splitLeadingWord(s.statusDetail ? *s.statusDetail : tool);
            row.tag = word.empty() ? "Approval" : "Allow " + word;
            row.detail = rest;
            break;
        }
        case SessionActivity::waitingQuestion:
            row.tag = "Asks";
            row.detail = firstLine(s.statusDetail.value_or(""));
            break;
        case SessionActivity::done:
            row.tag = "Done";
            row.detail = lastNonEmptyLine(message);
            break;
        case SessionActivity::error:
            row.tag = s.statusDetail ? firstLine(*s.statusDetail) : "Error";
            break;
        case SessionActivity::compacting:
            row.tag = "Compacting";
            if (s.statusDetail) row.detail = firstLine(*s.statusDetail);
            break;
        case SessionActivity::offline:
            row.tag = "Offline";
            if (s.statusDetail) row.detail = firstLine(*s.statusDetail);
            break;
    }

    const std::string raw = s.statusDetail ? *s.statusDetail : tool;
    row.fullDetail = row.tag;
    if (!raw.empty()) row.fullDetail += (row.fullDetail.empty() ? "" : "  ") + raw;
    return row;
}

}  // namespace vazadar
