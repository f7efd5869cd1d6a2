#pragma once
// How typing an instruction into a session's terminal ended.

namespace vazadar {

enum class TerminalInstructionOutcome { delivered, unsupported, notFound, denied, failed };

}  // namespace vazadar
