#pragma once
// What this computer keeps about one relay route after enrolment: the phone it serves, the
// keys on both ends, the relay's account tag, the endpoints and whether the phone claimed it.
// Byte fields travel in std::string.
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

struct EnrolledRelayRoute {
    enum class Status { pendingClaim, active };

    std::string routeId;     // 16 bytes
    std::string macId;
    std::string phoneId;     // lower-case UUID
    std::string label;
    std::string platform;    // "ios" or "android"
    std::string pxPub;       // 32 bytes
    std::string phoneEdPub;  // 32 bytes
    std::string accountTag;  // 16 bytes
    std::vector<std::string> endpoints;
    Date enrolledAt;
    Status status = Status::pendingClaim;

    // routeId in unpadded base64url: 22 characters.
    std::string id() const;

    bool operator==(const EnrolledRelayRoute&) const = default;
};

template <>
struct RawValueNames<EnrolledRelayRoute::Status> {
    static constexpr std::string_view typeName = "EnrolledRelayRoute.Status";
    static constexpr RawValueTable<EnrolledRelayRoute::Status, 2> table{{
        {EnrolledRelayRoute::Status::pendingClaim, "pendingClaim"},
        {EnrolledRelayRoute::Status::active, "active"},
    }};
};

}  // namespace vazadar
