#include "VazadarIntegration/Core/HookEndpointRules.hpp"

namespace vazadar::HookEndpointRules {
namespace {

bool isAlnum(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool hasForbidden(std::string_view path, std::string_view extra) {
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') return true;
        if (extra.find(static_cast<char>(c)) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

std::expected<void, PluginGeneratorError> validate(const HookEndpoint& endpoint) {
    if (const auto* tcp = endpoint.asTCP()) {
        if (tcp->port == 0) return std::unexpected(PluginGeneratorError{PluginGeneratorError::InvalidPort{0}});
        return {};
    }
    const std::string& path = endpoint.asUnixSocket()->path;
    if (path.empty() || path[0] != '/' || path.size() > 103 || hasForbidden(path, "")) {
        return std::unexpected(PluginGeneratorError{PluginGeneratorError::InvalidSocketPath{path}});
    }
    return {};
}

std::expected<void, PluginGeneratorError> validateToken(std::string_view token) {
    bool ok = !token.empty() && token.size() <= 128;
    for (unsigned char c : token) ok = ok && (isAlnum(c) || c == '-' || c == '_');
    if (!ok) return std::unexpected(PluginGeneratorError{PluginGeneratorError::InvalidToken{}});
    return {};
}

std::expected<void, PluginGeneratorError> validateHostAlias(std::string_view alias) {
    bool ok = !alias.empty() && alias.size() <= 128 && isAlnum(static_cast<unsigned char>(alias[0]));
    for (unsigned char c : alias) ok = ok && (isAlnum(c) || c == '-' || c == '.' || c == '@' || c == '_');
    if (!ok) return std::unexpected(PluginGeneratorError{PluginGeneratorError::InvalidHostAlias{std::string(alias)}});
    return {};
}

std::expected<void, PluginGeneratorError> validateSupportFolder(std::string_view path) {
    if (path.empty() || path[0] != '/' || hasForbidden(path, "$`")) {
        return std::unexpected(PluginGeneratorError{PluginGeneratorError::InvalidSupportFolder{std::string(path)}});
    }
    return {};
}

std::expected<void, PluginGeneratorError> validate(const HookEndpoint& endpoint, std::string_view token) {
    if (auto ok = validate(endpoint); !ok) return ok;
    return validateToken(token);
}

}  // namespace vazadar::HookEndpointRules
