#pragma once
// The vazadar-services program: settles its folder and version, builds the runtime, the
// registrations, the dispatcher with its follow-ups, the index pacing and the server in a
// fixed order, starts the periodic work and drains and exits on SIGTERM or SIGINT.
#include <string>
#include <vector>

namespace vazadar::ServicesHelper {

inline constexpr int protocolVersion = 1;

// `arguments` without the program path. Returns only to exit: 0 after --version, 1, 73 or 74
// when start-up fails; after start-up it serves until a signal ends the process.
int run(const std::vector<std::string>& arguments);

}  // namespace vazadar::ServicesHelper
