#include "VazadarPlatform/JSON/Base64Member.hpp"

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

DecodeResult<std::string> decodeBase64Member(const JSONIn& in, std::string_view key) {
    auto member = in.member(key);
    if (!member) return std::unexpected(member.error());
    auto text = member->string();
    if (!text) return std::unexpected(text.error());
    auto bytes = base64Decode(*text);
    if (!bytes) return std::unexpected(member->corrupted("Encountered Data is not valid Base64."));
    return std::move(*bytes);
}

}  // namespace vazadar
