#pragma once
// The phone's answer to an offer (record type 41): its id, its X25519 key for the route, an
// optional push token and its Ed25519 signature over the offer transcript.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "VazadarPhonePad/RelayNet/RelayEnrolmentError.hpp"
#include "VazadarPhonePad/RelayNet/RelayEnrolmentRecord.hpp"

namespace vazadar {

class RelayReplyMessage {
public:
    // Checks in order: v 1, phoneId a lower-case UUID, pxPub 32 bytes (invalidPeerKey), a push
    // token trimmed 1...512 bytes, sig 64 bytes. Keeps the push token trimmed.
    static std::expected<RelayReplyMessage, RelayEnrolmentError> make(int64_t v, std::string phoneId, std::string pxPub,
                                                                      std::optional<std::string> pushToken, std::string sig);
    static std::expected<RelayReplyMessage, RelayEnrolmentError> fromRecord(const PadRecord& record);

    JSONValue::Object jsonObject() const;
    std::expected<PadRecord, RelayEnrolmentRecord::WriteError> record() const;

    int64_t v() const { return v_; }
    const std::string& phoneId() const { return phoneId_; }
    const std::string& pxPub() const { return pxPub_; }
    const std::optional<std::string>& pushToken() const { return pushToken_; }
    const std::string& sig() const { return sig_; }

    bool operator==(const RelayReplyMessage&) const = default;

private:
    RelayReplyMessage() = default;

    int64_t v_ = 1;
    std::string phoneId_;
    std::string pxPub_;
    std::optional<std::string> pushToken_;
    std::string sig_;
};

}  // namespace vazadar
