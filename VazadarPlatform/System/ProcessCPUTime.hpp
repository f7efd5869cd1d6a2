#pragma once
#include <cstdint>
#include <optional>

namespace vazadar {

// User plus system CPU time this process has used so far (getrusage); nullopt when the
// kernel refuses the call.
std::optional<uint64_t> processCPUNanoseconds();

}  // namespace vazadar
