#pragma once
// The computer's enrolment offer (record type 40): its relay id, static X25519 key, a fresh
// offer id and nonce, and the relay endpoints the route will use.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "VazadarPhonePad/RelayNet/RelayEnrolmentError.hpp"
#include "VazadarPhonePad/RelayNet/RelayEnrolmentRecord.hpp"

namespace vazadar {

class RelayOfferMessage {
public:
    // Checks in order: v 1, macId trimmed 1...128 bytes, mxPub 32 bytes not all zero, offerId and
    // macNonce 16 bytes, 1...8 "https://" endpoints of 9...256 bytes. Keeps macId trimmed.
    static std::expected<RelayOfferMessage, RelayEnrolmentError> make(int64_t v, std::string_view macId, std::string mxPub,
                                                                      std::string offerId, std::string macNonce,
                                                                      std::vector<std::string> endpoints);
    static std::expected<RelayOfferMessage, RelayEnrolmentError> fromRecord(const PadRecord& record);

    JSONValue::Object jsonObject() const;
    std::expected<PadRecord, RelayEnrolmentRecord::WriteError> record() const;

    int64_t v() const { return v_; }
    const std::string& macId() const { return macId_; }
    const std::string& mxPub() const { return mxPub_; }
    const std::string& offerId() const { return offerId_; }
    const std::string& macNonce() const { return macNonce_; }
    const std::vector<std::string>& endpoints() const { return endpoints_; }

    bool operator==(const RelayOfferMessage&) const = default;

private:
    RelayOfferMessage() = default;

    int64_t v_ = 1;
    std::string macId_;
    std::string mxPub_;
    std::string offerId_;
    std::string macNonce_;
    std::vector<std::string> endpoints_;
};

}  // namespace vazadar
