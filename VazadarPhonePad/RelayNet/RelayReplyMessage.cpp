#include "VazadarPhonePad/RelayNet/RelayReplyMessage.hpp"

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/RelayNet/RelayEnrolmentLimits.hpp"
#include "VazadarPlatform/Base/Base64.hpp"

namespace vazadar {

namespace {

RelayEnrolmentError fault(std::string what) { return RelayEnrolmentError::invalidReply(std::move(what)); }

}  // namespace

std::expected<RelayReplyMessage, RelayEnrolmentError> RelayReplyMessage::make(int64_t v, std::string phoneId, std::string pxPub,
                                                                              std::optional<std::string> pushToken, std::string sig) {
    if (v != RelayEnrolmentLimits::messageVersion) return std::unexpected(fault("unsupported version " + std::to_string(v)));
    if (!RelayEnrolmentRecord::isLowerCaseUUID(phoneId)) return std::unexpected(fault("invalid phoneId"));
    if (pxPub.size() != 32) return std::unexpected(RelayEnrolmentError::of(RelayEnrolmentError::Case::invalidPeerKey));
    if (pushToken) {
        pushToken = RelayEnrolmentRecord::trimmedWithin(*pushToken, RelayEnrolmentLimits::maxPushTokenBytes);
        if (!pushToken) return std::unexpected(fault("invalid pushToken"));
    }
    if (sig.size() != 64) return std::unexpected(fault("invalid signature length"));
    RelayReplyMessage reply;
    reply.v_ = v;
    reply.phoneId_ = std::move(phoneId);
    reply.pxPub_ = std::move(pxPub);
    reply.pushToken_ = std::move(pushToken);
    reply.sig_ = std::move(sig);
    return reply;
}

std::expected<RelayReplyMessage, RelayEnrolmentError> RelayReplyMessage::fromRecord(const PadRecord& record) {
    namespace R = RelayEnrolmentRecord;
    auto object = R::read(record, PadType::relayReply, fault);
    if (!object) return std::unexpected(object.error());
    auto phoneId = R::text(*object, "phoneId");
    if (!phoneId) return std::unexpected(fault("missing phoneId"));
    auto keyText =
        R::keyText(*object, "encPublicKey", "pxPub", fault("conflicting pxPub/encPublicKey"), fault("missing encPublicKey"));
    if (!keyText) return std::unexpected(keyText.error());
    auto pxPub = R::decoded(*keyText, 32, {RelayCoding::base64Decode});
    if (!pxPub) return std::unexpected(RelayEnrolmentError::of(RelayEnrolmentError::Case::invalidPeerKey));
    std::optional<std::string> pushToken;
    if (const JSONValue* token = object->member("pushToken"); token && !token->isNull()) {
        if (!token->stringValue()) return std::unexpected(fault("pushToken must be a string"));
        pushToken = std::string(*token->stringValue());
    }
    auto sig = R::decoded(R::text(*object, "sig"), 64, {RelayCoding::base64Decode});
    if (!sig) return std::unexpected(fault("invalid sig"));
    return make(RelayEnrolmentLimits::messageVersion, std::move(*phoneId), std::move(*pxPub), std::move(pushToken), std::move(*sig));
}

JSONValue::Object RelayReplyMessage::jsonObject() const {
    JSONValue::Object object{{"v", v_}, {"phoneId", phoneId_}, {"encPublicKey", base64Encode(pxPub_)}, {"sig", base64Encode(sig_)}};
    if (pushToken_) object.emplace("pushToken", *pushToken_);
    return object;
}

std::expected<PadRecord, RelayEnrolmentRecord::WriteError> RelayReplyMessage::record() const {
    return RelayEnrolmentRecord::write(PadType::relayReply, jsonObject());
}

}  // namespace vazadar
