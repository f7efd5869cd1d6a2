#pragma once
// The plain sentences the Agents page shows for an outside adapter's palette and registration
// notes.
#include <string>
#include <vector>

namespace vazadar {

// Each note gives at most one warning; each warning is listed once, where its first cause is.
std::vector<std::string> agentPaletteWarnings(const std::vector<std::string>& notes);

}  // namespace vazadar
