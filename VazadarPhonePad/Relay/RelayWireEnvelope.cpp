#include "VazadarPhonePad/Relay/RelayWireEnvelope.hpp"

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayConstants.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONMember.hpp"

namespace vazadar {

namespace {

// A string member decoded by `decode` to `length` bytes (any length when 0), else
// invalidFieldLength(key).
template <class Decode>
std::expected<std::string, RelayCoreError> bytesMember(const JSON& object, std::string_view key, size_t length, Decode decode) {
    const JSON* value = member(object, key);
    if (!value || !value->is_string()) return std::unexpected(RelayCoreError::invalidFieldLength(std::string(key)));
    auto bytes = decode(value->get_ref<const std::string&>());
    if (!bytes || (length != 0 && bytes->size() != length)) return std::unexpected(RelayCoreError::invalidFieldLength(std::string(key)));
    return std::move(*bytes);
}

std::expected<std::string, RelayCoreError> urlMember(const JSON& object, std::string_view key, size_t length) {
    return bytesMember(object, key, length, [](std::string_view text) { return RelayCoding::base64URLDecode(text); });
}

std::expected<std::string, RelayCoreError> base64Member(const JSON& object, std::string_view key, size_t length) {
    return bytesMember(object, key, length, [](std::string_view text) { return RelayCoding::base64Decode(text); });
}

std::expected<int64_t, RelayCoreError> integerMember(const JSON& object, std::string_view key) {
    auto value = RelayCoding::int64Value(member(object, key));
    if (!value) return std::unexpected(RelayCoreError::invalidFieldLength(std::string(key)));
    return *value;
}

}  // namespace

RelayWireEnvelope::Result<RelayWireEnvelope> RelayWireEnvelope::make(int64_t version, std::string route, std::string eid, std::string ca,
                                                                     std::string ep, std::optional<std::string> pe, int64_t exp, int64_t sz,
                                                                     std::string nonce, std::string ct) {
    using namespace RelayConstants;
    if (version != envelopeVersion) return std::unexpected(RelayCoreError::invalidVersion(version));
    if (route.size() != routeIdBytes) return std::unexpected(RelayCoreError::invalidFieldLength("route"));
    if (eid.size() != envelopeIdBytes) return std::unexpected(RelayCoreError::invalidFieldLength("eid"));
    if (ca.size() != caBytes) return std::unexpected(RelayCoreError::invalidFieldLength("ca"));
    if (ep.size() != x25519KeyBytes) return std::unexpected(RelayCoreError::invalidFieldLength("ep"));
    if (pe && pe->size() != x25519KeyBytes) return std::unexpected(RelayCoreError::invalidFieldLength("pe"));
    if (sz > static_cast<int64_t>(maxSealedBytes)) return std::unexpected(RelayCoreError::oversizeCiphertext(sz));
    if (sz < static_cast<int64_t>(sizeAlignment) || sz % static_cast<int64_t>(sizeAlignment) != 0)
        return std::unexpected(RelayCoreError::invalidSizeAlignment(sz));
    if (nonce.size() != nonceBytes) return std::unexpected(RelayCoreError::invalidFieldLength("nonce"));
    if (static_cast<int64_t>(ct.size()) != sz) return std::unexpected(RelayCoreError::invalidSizeAlignment(sz));
    RelayWireEnvelope envelope;
    envelope.version_ = version;
    envelope.route_ = std::move(route);
    envelope.eid_ = std::move(eid);
    envelope.ca_ = std::move(ca);
    envelope.ep_ = std::move(ep);
    envelope.pe_ = std::move(pe);
    envelope.exp_ = exp;
    envelope.sz_ = sz;
    envelope.nonce_ = std::move(nonce);
    envelope.ct_ = std::move(ct);
    return envelope;
}

RelayWireEnvelope::Result<RelayWireEnvelope> RelayWireEnvelope::fromJSON(const JSON& object) {
    using namespace RelayConstants;
    if (!object.is_object()) return std::unexpected(RelayCoreError::malformedEnvelope("top-level JSON object expected"));
    auto version = RelayCoding::int64Value(member(object, "v"));
    if (!version) return std::unexpected(RelayCoreError::invalidFieldLength("v"));
    if (*version != envelopeVersion) return std::unexpected(RelayCoreError::invalidVersion(*version));
    auto route = urlMember(object, "route", routeIdBytes);
    if (!route) return std::unexpected(route.error());
    auto eid = urlMember(object, "eid", envelopeIdBytes);
    if (!eid) return std::unexpected(eid.error());
    auto ca = urlMember(object, "ca", caBytes);
    if (!ca) return std::unexpected(ca.error());
    auto ep = base64Member(object, "ep", x25519KeyBytes);
    if (!ep) return std::unexpected(ep.error());
    auto exp = integerMember(object, "exp");
    if (!exp) return std::unexpected(exp.error());
    auto sz = integerMember(object, "sz");
    if (!sz) return std::unexpected(sz.error());
    auto nonce = base64Member(object, "n", nonceBytes);
    if (!nonce) return std::unexpected(nonce.error());
    auto ct = base64Member(object, "ct", 0);
    if (!ct) return std::unexpected(ct.error());
    std::optional<std::string> pe;
    if (object.contains("pe")) {
        auto decoded = base64Member(object, "pe", x25519KeyBytes);
        if (!decoded) return std::unexpected(decoded.error());
        pe = std::move(*decoded);
    }
    return make(*version, std::move(*route), std::move(*eid), std::move(*ca), std::move(*ep), std::move(pe), *exp, *sz, std::move(*nonce),
                std::move(*ct));
}

RelayWireEnvelope::Result<RelayWireEnvelope> RelayWireEnvelope::fromJSONData(std::string_view bytes) {
    auto tree = parseJSON(bytes);
    if (!tree || !tree->is_object()) return std::unexpected(RelayCoreError::malformedEnvelope("top-level JSON object expected"));
    return fromJSON(*tree);
}

JSON RelayWireEnvelope::headerObject(std::string_view route, std::string_view eid, std::string_view ca, std::string_view ep,
                                     std::optional<std::string_view> pe, int64_t exp, int64_t sz) {
    JSON header{
        {"v", RelayConstants::envelopeVersion},       {"route", RelayCoding::base64URLEncode(route)},
        {"eid", RelayCoding::base64URLEncode(eid)},   {"ca", RelayCoding::base64URLEncode(ca)},
        {"ep", base64Encode(ep)},                     {"exp", exp},
        {"sz", sz},
    };
    if (pe) header["pe"] = base64Encode(*pe);
    return header;
}

JSON RelayWireEnvelope::jsonObject() const {
    return headerObject(route_, eid_, ca_, ep_, pe_ ? std::optional<std::string_view>(*pe_) : std::nullopt, exp_, sz_);
}

RelayWireEnvelope::Result<std::string> RelayWireEnvelope::aad() const { return RelayCoding::jsonData(jsonObject()); }

JSON RelayWireEnvelope::wireObject() const {
    JSON object = jsonObject();
    object["n"] = base64Encode(nonce_);
    object["ct"] = base64Encode(ct_);
    return object;
}

RelayWireEnvelope::Result<std::string> RelayWireEnvelope::wireData() const { return RelayCoding::jsonData(wireObject()); }

RelayWireEnvelope::Result<std::string> RelayWireEnvelope::wireJSON() const { return RelayCoding::jsonString(wireObject()); }

std::string RelayWireEnvelope::collapseId() const { return *RelayCoding::routeCaKey(route_, ca_); }

}  // namespace vazadar
