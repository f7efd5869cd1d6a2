#include "VazadarContracts/Session/SubagentsSummary.hpp"

#include <fmt/format.h>

namespace vazadar {

std::string SubagentsSummary::countLabel() const { return fmt::format("{} of {}", shown, total); }

std::optional<std::string> SubagentsSummary::pageLabel() const {
    if (pageCount < 2) return std::nullopt;
    // page + 1 computed in 128 bits so that the largest page number cannot overflow.
    return fmt::format("Page {} of {}", static_cast<__int128>(page) + 1, pageCount);
}

}  // namespace vazadar
