#pragma once
// The digest of everything in a registration the user judges when allowing an adapter: a
// changed name, palette, scheme, homepage, event capability or icon asks the user again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterIconSpec.hpp"

namespace vazadar::AdapterAllowFingerprint {

// The hashed text: "vazadar-allow-v1|..." with the icon and state lines.
std::string text(const AgentDescriptor& descriptor, const std::vector<std::string>& urlSchemes,
                 const std::optional<AdapterIconSpec>& icon);
// SHA-256 of text() as 64 lower-case hex characters.
std::string digest(const AgentDescriptor& descriptor, const std::vector<std::string>& urlSchemes,
                   const std::optional<AdapterIconSpec>& icon);

// The UTF-8 byte count, ":", the text.
std::string lengthPrefixed(std::string_view text);
// The IEEE-754 bits of value + 0.0 in lower-case hex without leading zeros.
std::string bitPattern(double value);

}  // namespace vazadar::AdapterAllowFingerprint
