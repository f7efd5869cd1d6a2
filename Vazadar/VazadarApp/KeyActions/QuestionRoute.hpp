#pragma once
// Which questions the keys may answer, and from when a press on a question key counts.
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct QuestionRoute {
    // A press on a question key counts from this long after the question view appeared.
    static constexpr double readyDelay = 0.3;

    // Claude Code and outside adapters always; Codex, Antigravity and Kimi Code only on this
    // computer for a request id of their own desktop route.
    static bool holds(const SessionSnapshot& session);
    // Whether an agent's answers travel through an asynchronous source.
    static bool answersAsynchronously(const SessionSnapshot& session);
    static Date readyAt(Date shownAt) { return shownAt.addingTimeInterval(readyDelay); }
};

}  // namespace vazadar
