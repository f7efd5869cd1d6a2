#pragma once
// The only form in which session and subagent identities enter telemetry: the first 8 bytes
// of the SHA-256 digest of the text as 16 lower-case hex digits.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vazadar {

std::string anonymousID(std::string_view text);

// The same 16 characters without a string to allocate, for lookups on every sample.
using AnonymousIDCharacters = std::array<char, 16>;
AnonymousIDCharacters anonymousIDCharacters(std::string_view text);
// Of the parts as if joined.
AnonymousIDCharacters anonymousIDCharacters(std::initializer_list<std::string_view> parts);

}  // namespace vazadar
