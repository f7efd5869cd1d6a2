#pragma once
// Kept for includes elsewhere: the transcript lines and temp folders live in tests/support.
#include "tests/support/ClaudeTranscriptLines.hpp"
#include "tests/support/TempFolder.hpp"
