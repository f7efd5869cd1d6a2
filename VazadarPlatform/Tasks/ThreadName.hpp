#pragma once
// Names the calling thread as debuggers and `top -H` show it (at most 15 bytes: the most
// specific end of a longer name is kept).
#include <string>

namespace vazadar {

void setCurrentThreadName(std::string name);

}  // namespace vazadar
