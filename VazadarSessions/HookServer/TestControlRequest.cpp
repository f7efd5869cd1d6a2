#include "VazadarSessions/HookServer/TestControlRequest.hpp"

namespace vazadar {

std::string_view httpMethod(TestControlAction action) { return action == TestControlAction::state ? "GET" : "POST"; }

}  // namespace vazadar
