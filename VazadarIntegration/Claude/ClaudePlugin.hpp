#pragma once
// The generated Claude Code plugin inside its local marketplace: the file tree with its
// documents, curl configurations and hook scripts.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarIntegration/Claude/PluginFile.hpp"
#include "VazadarIntegration/Core/OrderedJSON.hpp"
#include "VazadarIntegration/Core/PluginGeneratorError.hpp"

namespace vazadar::ClaudePlugin {

// The files in written order, keypad files last. `supportFolder` holds the hook error log.
std::expected<std::vector<PluginFile>, PluginGeneratorError> files(
    const HookEndpoint& endpoint, const std::string& token, const std::string& version, bool approvesFromKeypad,
    bool awayHoldEnabled, const std::string& variantName, const std::filesystem::path& supportFolder);

OrderedJSON marketplaceDocument(const std::string& version, const std::string& name);
OrderedJSON pluginDocument(const std::string& version, const std::string& name);
// `keypadOn`: keypad approvals on and a Unix-socket endpoint.
OrderedJSON hooksDocument(bool keypadOn, bool awayHoldEnabled);

std::string claudeHookScript(std::string_view logPath);
std::string approveScript(std::string_view logPath);
std::string askScript(std::string_view logPath);

// The keypad-only files, in removal order.
const std::vector<std::string>& approvalFiles();

}  // namespace vazadar::ClaudePlugin
