#pragma once
// The computer's hand-over of an issued route to the phone (record type 42).
#include <cstdint>
#include <expected>
#include <string>

#include "VazadarPhonePad/RelayNet/RelayEnrolmentError.hpp"
#include "VazadarPhonePad/RelayNet/RelayEnrolmentRecord.hpp"

namespace vazadar {

class RelayRouteMessage {
public:
    // Checks in order: v 1, routeId 16, routeToken 32, claimNonce 16 and accountTag 16 bytes.
    static std::expected<RelayRouteMessage, RelayEnrolmentError> make(int64_t v, std::string routeId, std::string routeToken,
                                                                      std::string claimNonce, std::string accountTag);
    static std::expected<RelayRouteMessage, RelayEnrolmentError> fromRecord(const PadRecord& record);

    JSONValue::Object jsonObject() const;
    std::expected<PadRecord, RelayEnrolmentRecord::WriteError> record() const;

    int64_t v() const { return v_; }
    const std::string& routeId() const { return routeId_; }
    const std::string& routeToken() const { return routeToken_; }
    const std::string& claimNonce() const { return claimNonce_; }
    const std::string& accountTag() const { return accountTag_; }

    bool operator==(const RelayRouteMessage&) const = default;

private:
    RelayRouteMessage() = default;

    int64_t v_ = 1;
    std::string routeId_;
    std::string routeToken_;
    std::string claimNonce_;
    std::string accountTag_;
};

}  // namespace vazadar
