#pragma once
// Shell pieces shared by the generated hook scripts. None carries a final line feed unless
// said; the enclosing script supplies the separators.
#include <string>
#include <string_view>

namespace vazadar::HookScriptPieces {

// Reads and discards stdin, then exits 0, inside a Claude Code plugin host.
std::string_view pluginHostGuard();
// At most 8192 bytes of stdin into `i`, trailing line feeds kept (two lines).
std::string_view boundedStdinCapture();
// 36 bracket expressions matching one UUID.
const std::string& uuidGlob();
// Leaves `cmuxField` empty or set to the "vazadar_cmux" member (six lines).
const std::string& cmuxIdentity();
// Puts members in front of the first member of the object `i` holds, when only white space
// precedes its "{": `assignment` sets `i` from $before, $sep and $after, $sep being the comma an
// object with members needs (ten lines, each ended by a line feed).
std::string objectMemberSplice(std::string_view assignment);
// Succeeds (and exits 0) when the input's top-level transcript_path lies under /.codex/.
const std::string& codexTranscriptCheck();
// Guard, `i=$(cat)`, transcript check.
const std::string& guardedFullInputPrelude();
// Guard, bounded capture, transcript check that drains stdin before exiting.
const std::string& guardedBoundedPrelude();

// The deny decision the approval body prints.
std::string_view permissionDeniedOutput();
// A shell case pattern matching the interactive tools' names in compacted JSON.
std::string interactiveToolPattern();
// The approval body (sixteen elements, each line ended by a line feed); `c` names the config.
std::string keypadApprovalBody(std::string_view indent, bool guarded, std::string_view logPath);
// Records a failed curl exit status in the hook error log at `logPath` (ten lines, each ended
// by a line feed). Directly follows the curl command whose status it records.
std::string hookDeliveryFailureSnippet(std::string_view indent, bool ignoreTimeouts, std::string_view logPath);

}  // namespace vazadar::HookScriptPieces
