#pragma once
// The keypad simulator's page: actor A waiting for a permission decision, actor B waiting for
// an answer, six steady stage sessions, what A and B show after each decision, and the one
// slot map that gives every session the same key in every simulator scene.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar::SimScript {

// "claude-code/local/sim-a" and "claude-code/local/sim-b".
const std::string& approvalUID();
const std::string& questionUID();

SessionSnapshot approvalWaiting(int64_t slot);
SessionSnapshot questionWaiting(int64_t slot);
// t seconds after the decision; a negative t counts as a small one.
SessionSnapshot approvalAfterAllow(double t);
SessionSnapshot approvalAfterDeny(double t);
SessionSnapshot questionAfterAnswer(bool light, double t);
SessionSnapshot approvalDone(bool allowed);
SessionSnapshot questionDone(bool light);
std::vector<SessionSnapshot> stageSessions();
// a, sim-s1, sim-s2, sim-s3, b, sim-s5, sim-s6, sim-s7.
std::vector<SessionSnapshot> pad(SessionSnapshot a, SessionSnapshot b);

// "Which theme should the docs use?", options "Light" and "Dark"; built once.
PendingQuestionInfo themeQuestion();
// The slots the grid order gives the page of both actors waiting at the scene epoch; built once.
const std::unordered_map<std::string, int64_t>& slotByUID();
// A copy of the list, each session whose uid the slot map knows in its mapped slot.
std::vector<SessionSnapshot> pinningSlots(std::vector<SessionSnapshot> sessions);

}  // namespace vazadar::SimScript
