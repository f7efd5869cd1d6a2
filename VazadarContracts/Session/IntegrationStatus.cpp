#include "VazadarContracts/Session/IntegrationStatus.hpp"

#include <unordered_set>

namespace vazadar {

const std::vector<std::string_view>& InteractiveTools::names() {
    static const std::vector<std::string_view> list{"AskUserQuestion", "ExitPlanMode", "request_user_input",
                                                    "request_user_input_async"};
    return list;
}

bool InteractiveTools::contains(std::optional<std::string_view> toolName) {
    static const std::unordered_set<std::string_view> set(names().begin(), names().end());
    return toolName && set.contains(*toolName);
}

}  // namespace vazadar
