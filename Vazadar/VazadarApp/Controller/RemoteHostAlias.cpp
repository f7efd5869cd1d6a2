#include "Vazadar/VazadarApp/Controller/RemoteHostAlias.hpp"

#include <algorithm>

#include "VazadarIntegration/Remote/RemoteHostError.hpp"

namespace vazadar {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool allowed(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '@' || c == ':' || c == '-';
}

}  // namespace

std::string RemoteHostAlias::trimmed(std::string_view alias) {
    while (!alias.empty() && isSpace(alias.front())) alias.remove_prefix(1);
    while (!alias.empty() && isSpace(alias.back())) alias.remove_suffix(1);
    return std::string(alias);
}

std::expected<void, std::string> RemoteHostAlias::check(std::string_view alias) {
    if (!alias.empty() && alias.front() != '-' && std::all_of(alias.begin(), alias.end(), allowed)) return {};
    return std::unexpected(RemoteHostError::invalidAlias(std::string(alias)).description() +
                           ": use letters, digits and . _ @ : - only, not starting with -");
}

}  // namespace vazadar
