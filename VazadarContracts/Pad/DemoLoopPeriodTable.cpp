#include "VazadarContracts/Pad/DemoLoopPeriodTable.hpp"

#include <cmath>

namespace vazadar {

SnappedPeriod DemoLoopPeriodTable::snapToLoop(double period) {
    constexpr double loop = 60.0;
    constexpr double maxCycles = 4611686018427387904.0;  // 2^62: n + 1 cannot overflow
    if (!(period > 0) || !std::isfinite(period)) return SnappedPeriod{1, loop};
    const double k = std::floor(loop / period);
    if (!(k < maxCycles)) return SnappedPeriod{1, loop};
    const int64_t n = k > 1 ? static_cast<int64_t>(k) : 1;
    const double a = loop / static_cast<double>(n);
    const double b = loop / static_cast<double>(n + 1);
    const double dA = std::fabs(a - period);
    const double dB = std::fabs(b - period);
    if (std::fabs(dA - dB) < 1e-9) {
        const double eA = std::fabs(period * static_cast<double>(n) / loop - 1);
        const double eB = std::fabs(period * static_cast<double>(n + 1) / loop - 1);
        return eB >= eA ? SnappedPeriod{n, a} : SnappedPeriod{n + 1, b};
    }
    return dA < dB ? SnappedPeriod{n, a} : SnappedPeriod{n + 1, b};
}

const std::map<std::string, DemoLoopPeriodTable::Hero60V1::UIDModulation, std::less<>>&
DemoLoopPeriodTable::Hero60V1::modulations() {
    static const std::map<std::string, UIDModulation, std::less<>> table{
        {"design-system", {15.0, 20.0}},  {"billing-worker", {15.0, 15.0}}, {"docs-site", {15.0, 15.0}},
        {"search-indexer", {12.0, 15.0}}, {"mobile-app", {15.0, 20.0}},     {"menu-layout", {12.0, 15.0}},
        {"analytics-pipeline", {15.0, 15.0}}, {"queue-consumer", {15.0, 20.0}},
    };
    return table;
}

DemoLoopPeriodTable::Hero60V1::UIDModulation DemoLoopPeriodTable::Hero60V1::modulation(std::string_view uid, double x) {
    const auto& table = modulations();
    if (auto it = table.find(uid); it != table.end()) return it->second;
    return UIDModulation{snapToLoop(1 / (std::sqrt(x + 2) / 23)).period, snapToLoop(1 / (std::sqrt(x + 5) / 41)).period};
}

}  // namespace vazadar
