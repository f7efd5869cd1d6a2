#pragma once
// Message texts as the surfaces show them: quote, heading and paired emphasis markers removed,
// links reduced to their label, single backticks of inline code dropped. Never reflows, never
// changes the number of lines or the spacing; only deletes marker characters.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar::AgentDisplayText {

std::vector<SessionSnapshot> displaySnapshots(std::span<const SessionSnapshot> snapshots);
std::string plainText(std::string_view text);
// One line outside code fences.
std::string plainLine(std::string_view line);

}  // namespace vazadar::AgentDisplayText
