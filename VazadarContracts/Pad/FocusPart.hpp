#pragma once
// Which part of the session in focus a key shows.
#include <cstdint>
#include <variant>

#include "VazadarContracts/Pad/ApprovalKeyState.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Pad/QuestionKeyStates.hpp"
#include "VazadarContracts/Session/SubagentSnapshot.hpp"
#include "VazadarContracts/Session/SubagentsSummary.hpp"

namespace vazadar {

struct FocusPart {
    struct Orb {
        bool operator==(const Orb&) const = default;
    };
    struct Title {
        bool operator==(const Title&) const = default;
    };
    struct Status {
        bool operator==(const Status&) const = default;
    };
    struct Agents {
        bool operator==(const Agents&) const = default;
    };
    struct Text {
        int64_t tile = 0;  // tile of the session's text, from 0
        bool operator==(const Text&) const = default;
    };
    struct ApproveDeny {
        ApprovalKeyState state;
        bool operator==(const ApproveDeny&) const = default;
    };
    struct ApproveAllow {
        ApprovalKeyState state;
        bool operator==(const ApproveAllow&) const = default;
    };
    struct Subagent {
        SubagentSnapshot subagent;
        bool operator==(const Subagent&) const = default;
    };
    struct SubagentsSummaryCase {
        vazadar::SubagentsSummary summary;
        bool operator==(const SubagentsSummaryCase&) const = default;
    };
    struct QuestionOption {
        QuestionOptionTile tile;
        bool operator==(const QuestionOption&) const = default;
    };
    struct QuestionText {
        int64_t tile = 0;
        QuestionStrip strip;
        bool operator==(const QuestionText&) const = default;
    };
    struct QuestionOther {
        bool readOnly = false;
        bool dimmed = false;
        bool operator==(const QuestionOther&) const = default;
    };
    struct QuestionSend {
        QuestionSendState state;
        bool operator==(const QuestionSend&) const = default;
    };
    using Value = std::variant<Orb, Title, Status, Agents, Text, ApproveDeny, ApproveAllow, Subagent, SubagentsSummaryCase,
                               QuestionOption, QuestionText, QuestionOther, QuestionSend>;

    Value value;

    static FocusPart orb() { return {Orb{}}; }
    static FocusPart title() { return {Title{}}; }
    static FocusPart status() { return {Status{}}; }
    static FocusPart agents() { return {Agents{}}; }
    static FocusPart text(int64_t tile) { return {Text{tile}}; }
    static FocusPart approveDeny(ApprovalKeyState state) { return {ApproveDeny{state}}; }
    static FocusPart approveAllow(ApprovalKeyState state) { return {ApproveAllow{state}}; }
    static FocusPart subagent(SubagentSnapshot subagent) { return {Subagent{std::move(subagent)}}; }
    static FocusPart subagentsSummary(vazadar::SubagentsSummary summary) { return {SubagentsSummaryCase{summary}}; }
    static FocusPart questionOption(QuestionOptionTile tile) { return {QuestionOption{std::move(tile)}}; }
    static FocusPart questionText(int64_t tile, QuestionStrip strip) { return {QuestionText{tile, std::move(strip)}}; }
    static FocusPart questionOther(bool readOnly, bool dimmed) { return {QuestionOther{readOnly, dimmed}}; }
    static FocusPart questionSend(QuestionSendState state) { return {QuestionSend{std::move(state)}}; }

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }

    // questionOption, questionText, questionOther and questionSend.
    bool isQuestion() const {
        return is<QuestionOption>() || is<QuestionText>() || is<QuestionOther>() || is<QuestionSend>();
    }

    bool operator==(const FocusPart&) const = default;
};

inline void hashInto(Hasher&, const FocusPart::Orb&) {}
inline void hashInto(Hasher&, const FocusPart::Title&) {}
inline void hashInto(Hasher&, const FocusPart::Status&) {}
inline void hashInto(Hasher&, const FocusPart::Agents&) {}
inline void hashInto(Hasher& h, const FocusPart::Text& v) { h.combine(v.tile); }
inline void hashInto(Hasher& h, const FocusPart::ApproveDeny& v) { h.combine(v.state); }
inline void hashInto(Hasher& h, const FocusPart::ApproveAllow& v) { h.combine(v.state); }
inline void hashInto(Hasher& h, const FocusPart::Subagent& v) { h.combine(v.subagent); }
inline void hashInto(Hasher& h, const FocusPart::SubagentsSummaryCase& v) { h.combine(v.summary); }
inline void hashInto(Hasher& h, const FocusPart::QuestionOption& v) { h.combine(v.tile); }
inline void hashInto(Hasher& h, const FocusPart::QuestionText& v) { h.combineAll(v.tile, v.strip); }
inline void hashInto(Hasher& h, const FocusPart::QuestionOther& v) { h.combineAll(v.readOnly, v.dimmed); }
inline void hashInto(Hasher& h, const FocusPart::QuestionSend& v) { h.combine(v.state); }
// The case's position, then its payload.
inline void hashInto(Hasher& h, const FocusPart& v) { h.combine(v.value); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::FocusPart);
