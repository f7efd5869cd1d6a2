#pragma once
// Standard base64 (RFC 4648, with "=" padding, no line breaks), and its unpadded URL form.
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

std::string base64Encode(std::string_view bytes);
// Strict: only the standard alphabet with correct padding; no characters are skipped.
std::optional<std::string> base64Decode(std::string_view text);
// Unpadded base64url: "+" as "-", "/" as "_", no "=".
std::string base64URLEncode(std::string_view bytes);

}  // namespace vazadar
