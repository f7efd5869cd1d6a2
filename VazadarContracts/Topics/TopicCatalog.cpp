#include "VazadarContracts/Topics/TopicCatalog.hpp"

namespace vazadar {

std::optional<TopicSnapshot> TopicCatalog::topic(std::string_view id) const {
    for (const auto& t : topics)
        if (t.definition.id == id) return t;
    return std::nullopt;
}

}  // namespace vazadar
