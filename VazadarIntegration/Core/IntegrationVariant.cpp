#include "VazadarIntegration/Core/IntegrationVariant.hpp"

namespace vazadar {

const IntegrationVariant& IntegrationVariant::standard() {
    static const IntegrationVariant variant{"vazadar", {{"Vazadar Enterprise", "vazadar-enterprise"}}};
    return variant;
}

const IntegrationVariant& IntegrationVariant::enterprise() {
    static const IntegrationVariant variant{"vazadar-enterprise", {{"Vazadar", "vazadar"}}};
    return variant;
}

bool IntegrationVariant::isSiblingCommand(std::string_view command) const {
    std::vector<std::string_view> pieces;
    while (!command.empty()) {
        const auto slash = command.find('/');
        if (slash != 0) pieces.push_back(command.substr(0, slash));
        if (slash == std::string_view::npos) break;
        command.remove_prefix(slash + 1);
    }
    if (pieces.size() < 3 || pieces[pieces.size() - 2] != "bin") return false;
    for (const auto& sibling : siblings) {
        if (pieces[pieces.size() - 3] == sibling.supportDirectoryName) return true;
    }
    return false;
}

}  // namespace vazadar
