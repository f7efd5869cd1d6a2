#pragma once
// The rules an endpoint, token, host alias and support folder meet before anything is
// generated, so generated files can quote them without escaping.
#include <expected>
#include <string_view>

#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarIntegration/Core/PluginGeneratorError.hpp"

namespace vazadar::HookEndpointRules {

std::expected<void, PluginGeneratorError> validate(const HookEndpoint& endpoint);
std::expected<void, PluginGeneratorError> validateToken(std::string_view token);
std::expected<void, PluginGeneratorError> validateHostAlias(std::string_view alias);
// Absolute, and free of the characters that change a double-quoted shell word.
std::expected<void, PluginGeneratorError> validateSupportFolder(std::string_view path);
// Endpoint, then token.
std::expected<void, PluginGeneratorError> validate(const HookEndpoint& endpoint, std::string_view token);

}  // namespace vazadar::HookEndpointRules
