#pragma once
// The scripted scenes "reorder-glide", "focus-mode", "agents-trio" and "keypad-answers", and
// the question that "keypad-answers" shows. Each is built once and read as a copy.
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarScenes/Model/Scene.hpp"

namespace vazadar {

Scene reorderGlideScene();
Scene focusModeScene();
Scene agentsTrioScene();
Scene keypadAnswersScene();

// Two questions: a single-select storage choice and a multi-select of release checks.
PendingQuestionInfo siteMediaQuestion();

}  // namespace vazadar
