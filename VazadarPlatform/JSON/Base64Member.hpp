#pragma once
// Byte fields written as standard base64 text in JSON documents.
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

// The bytes of the required text member `key`; text that is not strict standard base64 is
// data corrupted at that member.
DecodeResult<std::string> decodeBase64Member(const JSONIn& in, std::string_view key);

}  // namespace vazadar
