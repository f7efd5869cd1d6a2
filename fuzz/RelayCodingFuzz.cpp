// Outside bytes through the relay's strict decoders, the unpadding and the render check: every
// accepted input must come back unchanged from the matching encoder.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayRender.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

using namespace vazadar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (auto decoded = RelayCoding::base64URLDecode(bytes); decoded && RelayCoding::base64URLEncode(*decoded) != bytes) std::abort();
    if (auto decoded = RelayCoding::base64Decode(bytes); decoded && base64Encode(*decoded) != bytes) std::abort();
    if (auto decoded = RelayCoding::hexDecode(bytes)) {
        std::string lower(bytes);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (RelayCoding::hex(*decoded) != lower) std::abort();
    }

    // Only zero fill is accepted: padding the plaintext again gives the input's first bytes, and
    // the rest of the input (a larger sealed size) is zero.
    if (auto plaintext = RelayCoding::unpadPlaintext(bytes, static_cast<int64_t>(size) + 16)) {
        auto padded = RelayCoding::padPlaintext(*plaintext);
        if (!padded || padded->bytes.size() > size || bytes.substr(0, padded->bytes.size()) != padded->bytes ||
            bytes.find_first_not_of('\0', padded->bytes.size()) != std::string_view::npos)
            std::abort();
    }

    auto tree = parseJSON(bytes);
    if (!tree) return 0;
    (void)RelayCoding::int64Value(&*tree);
    (void)RelayCoding::uint64Value(&*tree);
    (void)RelayCoding::boolValue(&*tree);
    (void)RelayRender::validate(*tree);
    if (auto canonical = RelayCoding::canonicalJSON(*tree)) {
        auto again = parseJSON(canonical->text);
        if (!again) std::abort();
        auto second = RelayCoding::canonicalJSON(*again);
        if (!second || second->text != canonical->text) std::abort();
    }
    return 0;
}
