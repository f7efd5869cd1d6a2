#include "tests/support/RelayTestPhone.hpp"

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/ChaCha20Poly1305.hpp"
#include "VazadarPlatform/Crypto/HKDFSHA256.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "tests/support/CryptoOrAbort.hpp"

namespace vazadar::testing {

namespace {

std::optional<std::string> fromURL64(std::string text) {
    for (char& c : text) c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (text.size() % 4 != 0) text += '=';
    return base64Decode(text);
}

std::string compact(const JSON& value) { return *encodeJSON(value); }

struct Keys {
    std::string kMsg;
};

// The key schedule, as the phone computes it.
Keys derive(uint8_t direction, std::string_view route, std::string_view eid, std::string_view ca, std::string_view mxPub,
            std::string_view pxPub, std::optional<std::string_view> pe, std::string_view ep, const SecretBytes& staticZ,
            const SecretBytes& ephemeralZ) {
    std::string transcript = "vazadar-relay/2";
    transcript += static_cast<char>(direction);
    transcript.append(route).append(eid).append(ca).append(mxPub).append(pxPub);
    if (pe) transcript.append(*pe);
    transcript.append(ep);
    const auto digest = *sha256(transcript);
    const std::string salt(reinterpret_cast<const char*>(digest.data()), digest.size());
    auto kAuth = orAbort(HKDFSHA256::deriveKey(staticZ.view(), salt, "vazadar-relay/2/auth", 32));
    std::string input(ephemeralZ.view());
    input += kAuth.view();
    auto kMsg = orAbort(HKDFSHA256::deriveKey(input, salt, "vazadar-relay/2/msg", 32));
    return Keys{std::string(kMsg.view())};
}

}  // namespace

RelayTestPhone::RelayTestPhone() : agreement_(orAbort(X25519Key::generate())), signing_(orAbort(Ed25519Key::generate())) {}

RelayTestPhone::RelayTestPhone(std::string_view x25519Private, std::string_view ed25519Private)
    : agreement_(orAbort(X25519Key::fromRawPrivate(x25519Private))), signing_(orAbort(Ed25519Key::fromRawPrivate(ed25519Private))) {}

std::string RelayTestPhone::sign(std::string_view message) const { return orAbort(signing_.sign(message)); }

std::string RelayTestPhone::message(JSON object) {
    object["v"] = 2;
    object["ctr"] = nextCounter_++;
    return compact(object);
}

std::expected<RelayTestPhone::Opened, std::string> RelayTestPhone::open(std::string_view wireJSON, std::string_view routeId,
                                                                        std::string_view mxPub) const {
    auto wire = parseJSON(wireJSON);
    if (!wire || !wire->is_object()) return std::unexpected("not a JSON object");
    auto text = [&](const char* key) { return wire->contains(key) && (*wire)[key].is_string() ? (*wire)[key].get<std::string>() : ""; };
    if (!wire->contains("v") || (*wire)["v"] != 2) return std::unexpected("version");
    if (wire->contains("pe")) return std::unexpected("a peer ephemeral in a Mac message");
    auto route = fromURL64(text("route"));
    auto eid = fromURL64(text("eid"));
    auto ca = fromURL64(text("ca"));
    auto ep = base64Decode(text("ep"));
    auto nonce = base64Decode(text("n"));
    auto ct = base64Decode(text("ct"));
    if (!route || !eid || !ca || !ep || !nonce || !ct || ep->size() != 32 || ct->size() < 16) return std::unexpected("fields");
    if (*route != routeId) return std::unexpected("route");
    if (!(*wire)["sz"].is_number_integer() || !(*wire)["exp"].is_number_integer()) return std::unexpected("fields");
    const int64_t sz = (*wire)["sz"].get<int64_t>();
    if (static_cast<int64_t>(ct->size()) != sz || sz % 256 != 0) return std::unexpected("size");

    auto staticZ = agreement_.agree(mxPub);
    auto ephemeralZ = agreement_.agree(*ep);
    if (!staticZ || !ephemeralZ) return std::unexpected("agreement");
    Keys keys = derive(1, *route, *eid, *ca, mxPub, pxPub(), std::nullopt, *ep, *staticZ, *ephemeralZ);
    JSON header = *wire;
    header.erase("n");
    header.erase("ct");
    const std::string_view sealed(*ct);
    auto padded = ChaCha20Poly1305::open(keys.kMsg, *nonce, sealed.substr(0, sealed.size() - 16), sealed.substr(sealed.size() - 16),
                                         compact(header));
    if (!padded) return std::unexpected("authentication");
    if (padded->size() < 4) return std::unexpected("padding");
    const size_t length = static_cast<unsigned char>((*padded)[0]) << 24 | static_cast<unsigned char>((*padded)[1]) << 16 |
                          static_cast<unsigned char>((*padded)[2]) << 8 | static_cast<unsigned char>((*padded)[3]);
    if (length == 0 || length + 4 > padded->size() || padded->find_first_not_of('\0', 4 + length) != std::string::npos)
        return std::unexpected("padding");
    Opened opened;
    opened.plaintext = padded->substr(4, length);
    if (auto object = parseJSON(opened.plaintext); object && object->is_object()) opened.object = std::move(*object);
    opened.eid = *eid;
    opened.ca = *ca;
    opened.ep = *ep;
    opened.exp = (*wire)["exp"].get<int64_t>();
    opened.sz = sz;
    return opened;
}

std::string RelayTestPhone::sealAnswer(std::string_view routeId, std::string_view mxPub, std::string_view ca, std::string_view requestEp,
                                       std::string_view plaintext, int64_t exp, const Fixed& fixed) const {
    return seal(2, routeId, mxPub, ca, requestEp, plaintext, exp, fixed);
}

std::string RelayTestPhone::sealInitiated(std::string_view routeId, std::string_view mxPub, std::string_view ca, std::string_view plaintext,
                                          int64_t exp, const Fixed& fixed) const {
    return seal(3, routeId, mxPub, ca, std::nullopt, plaintext, exp, fixed);
}

std::string RelayTestPhone::seal(uint8_t direction, std::string_view routeId, std::string_view mxPub, std::string_view ca,
                                 std::optional<std::string_view> pe, std::string_view plaintext, int64_t exp, const Fixed& fixed) const {
    X25519Key ephemeral = fixed.ephemeralPrivate ? orAbort(X25519Key::fromRawPrivate(*fixed.ephemeralPrivate)) : orAbort(X25519Key::generate());
    const std::string eid = fixed.eid ? *fixed.eid : orAbort(secureRandomData(16));
    const std::string nonce = fixed.nonce ? *fixed.nonce : orAbort(secureRandomData(12));
    auto staticZ = orAbort(agreement_.agree(mxPub));
    auto ephemeralZ = orAbort(ephemeral.agree(pe ? *pe : mxPub));
    Keys keys = derive(direction, routeId, eid, ca, mxPub, pxPub(), pe, ephemeral.publicKey(), staticZ, ephemeralZ);

    std::string padded;
    if (fixed.padded) {
        padded = *fixed.padded;
    } else {
        const size_t sealed = (plaintext.size() + 4 + 16 + 255) / 256 * 256;
        for (int shift = 24; shift >= 0; shift -= 8) padded += static_cast<char>(plaintext.size() >> shift & 0xFF);
        padded += plaintext;
        padded.resize(sealed - 16, '\0');
    }
    JSON header{{"v", 2},
                {"route", base64URLEncode(routeId)},
                {"eid", base64URLEncode(eid)},
                {"ca", base64URLEncode(ca)},
                {"ep", base64Encode(ephemeral.publicKey())},
                {"exp", exp},
                {"sz", static_cast<int64_t>(padded.size() + 16)}};
    if (pe) header["pe"] = base64Encode(*pe);
    auto sealed = orAbort(ChaCha20Poly1305::seal(keys.kMsg, nonce, padded, compact(header)));
    header["n"] = base64Encode(nonce);
    header["ct"] = base64Encode(sealed.ciphertext + sealed.tag);
    return compact(header);
}

}  // namespace vazadar::testing
