#include "VazadarRender/Keys/ProcessCPUCounters.hpp"

#include "VazadarPlatform/System/ProcessCPUTime.hpp"

namespace vazadar {

std::optional<ProcessCPUCounters> ProcessCPUCounters::sample() {
    auto cpu = processCPUNanoseconds();
    if (!cpu) return std::nullopt;
    ProcessCPUCounters c;
    c.cpuNanoseconds = *cpu;
    return c;
}

ProcessCPUCounters ProcessCPUCounters::operator-(const ProcessCPUCounters& e) const {
    auto d = [](uint64_t a, uint64_t b) { return a >= b ? a - b : 0; };
    return {d(cpuNanoseconds, e.cpuNanoseconds), d(performanceCoreNanoseconds, e.performanceCoreNanoseconds),
            d(instructions, e.instructions), d(cycles, e.cycles)};
}

}  // namespace vazadar
