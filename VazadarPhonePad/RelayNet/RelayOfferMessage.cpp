#include "VazadarPhonePad/RelayNet/RelayOfferMessage.hpp"

#include <algorithm>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/RelayNet/RelayEnrolmentLimits.hpp"
#include "VazadarPlatform/Base/Base64.hpp"

namespace vazadar {

namespace {

RelayEnrolmentError fault(std::string what) { return RelayEnrolmentError::invalidOffer(std::move(what)); }

bool endpointFits(const std::string& endpoint) {
    return endpoint.starts_with("https://") && endpoint.size() > 8 && endpoint.size() <= RelayEnrolmentLimits::maxEndpointBytes;
}

}  // namespace

std::expected<RelayOfferMessage, RelayEnrolmentError> RelayOfferMessage::make(int64_t v, std::string_view macId, std::string mxPub,
                                                                              std::string offerId, std::string macNonce,
                                                                              std::vector<std::string> endpoints) {
    if (v != RelayEnrolmentLimits::messageVersion) return std::unexpected(fault("unsupported version " + std::to_string(v)));
    auto trimmed = RelayEnrolmentRecord::trimmedWithin(macId, RelayEnrolmentLimits::maxMacIdBytes);
    if (!trimmed) return std::unexpected(fault("invalid macId"));
    if (mxPub.size() != 32 || std::ranges::all_of(mxPub, [](char c) { return c == 0; })) return std::unexpected(fault("invalid mxPub"));
    if (offerId.size() != 16) return std::unexpected(fault("invalid offerId"));
    if (macNonce.size() != 16) return std::unexpected(fault("invalid macNonce"));
    if (endpoints.empty() || endpoints.size() > RelayEnrolmentLimits::maxEndpoints || !std::ranges::all_of(endpoints, endpointFits))
        return std::unexpected(fault("invalid endpoints"));
    RelayOfferMessage offer;
    offer.v_ = v;
    offer.macId_ = std::move(*trimmed);
    offer.mxPub_ = std::move(mxPub);
    offer.offerId_ = std::move(offerId);
    offer.macNonce_ = std::move(macNonce);
    offer.endpoints_ = std::move(endpoints);
    return offer;
}

std::expected<RelayOfferMessage, RelayEnrolmentError> RelayOfferMessage::fromRecord(const PadRecord& record) {
    namespace R = RelayEnrolmentRecord;
    auto object = R::read(record, PadType::relayOffer, fault);
    if (!object) return std::unexpected(object.error());
    auto macId = R::text(*object, "macId");
    if (!macId) return std::unexpected(fault("missing macId"));
    auto keyText =
        R::keyText(*object, "encPublicKey", "mxPub", fault("conflicting mxPub/encPublicKey"), fault("missing encPublicKey"));
    if (!keyText) return std::unexpected(keyText.error());
    auto mxPub = R::decoded(*keyText, 32, {RelayCoding::base64Decode});
    if (!mxPub) return std::unexpected(fault("invalid mxPub"));
    auto offerId = R::decoded(R::text(*object, "offerId"), 16, {RelayCoding::base64URLDecode, RelayCoding::base64Decode});
    if (!offerId) return std::unexpected(fault("invalid offerId"));
    auto macNonce = R::decoded(R::text(*object, "macNonce"), 16, {RelayCoding::base64Decode});
    if (!macNonce) return std::unexpected(fault("invalid macNonce"));
    const JSONValue* list = object->member("endpoints");
    const JSONValue::Array* elements = list ? list->arrayValue() : nullptr;
    if (!elements || elements->empty() || elements->size() > RelayEnrolmentLimits::maxEndpoints)
        return std::unexpected(fault("invalid endpoints"));
    std::vector<std::string> endpoints;
    for (const JSONValue& element : *elements) {
        if (!element.stringValue()) return std::unexpected(fault("non-string endpoint"));
        endpoints.emplace_back(*element.stringValue());
    }
    return make(RelayEnrolmentLimits::messageVersion, *macId, std::move(*mxPub), std::move(*offerId), std::move(*macNonce),
                 std::move(endpoints));
}

JSONValue::Object RelayOfferMessage::jsonObject() const {
    JSONValue::Array endpoints(endpoints_.begin(), endpoints_.end());
    const std::string key = base64Encode(mxPub_);
    return JSONValue::Object{{"v", v_},
                             {"macId", macId_},
                             {"encPublicKey", key},
                             {"mxPub", key},
                             {"offerId", RelayCoding::base64URLEncode(offerId_)},
                             {"macNonce", base64Encode(macNonce_)},
                             {"endpoints", std::move(endpoints)}};
}

std::expected<PadRecord, RelayEnrolmentRecord::WriteError> RelayOfferMessage::record() const {
    return RelayEnrolmentRecord::write(PadType::relayOffer, jsonObject());
}

}  // namespace vazadar
