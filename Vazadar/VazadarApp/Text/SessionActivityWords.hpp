#pragma once
// The interface words of each session activity and the description of its orb motion.
#include <string_view>

#include "VazadarContracts/Session/SessionActivity.hpp"

namespace vazadar::SessionActivityWords {

// "Empty", "Starting", … "Writing" for streaming, "Waiting for approval", "Question", …
std::string_view title(SessionActivity activity);
// "hairline, static", "fade in", … as the appearance settings' state legend shows them.
std::string_view motionCaption(SessionActivity activity);

}  // namespace vazadar::SessionActivityWords
