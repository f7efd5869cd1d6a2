#pragma once

namespace vazadar {

// What onboarding tells the user about the automatic Claude Code install or its removal.
enum class ClaudeOnboardingNotice { automaticInstall, automaticInstallRestart, automaticInstallError, removeDone, removeError };

}  // namespace vazadar
