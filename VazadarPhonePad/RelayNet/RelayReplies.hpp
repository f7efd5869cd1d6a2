#pragma once
// How the relay client reads the relay's HTTP replies: the error code of a body, Retry-After,
// and an envelope post's status as its result.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VazadarPhonePad/RelayNet/AwayRelaySendResult.hpp"

namespace vazadar {

// Response headers in the order the transport gives them.
using RelayHTTPHeaders = std::vector<std::pair<std::string, std::string>>;

namespace RelayReplies {

// Seconds to wait when a 429 names none.
inline constexpr int64_t defaultRetryAfterSeconds = 60;

// The body's "error" when the body is a JSON object and it is a string.
std::optional<std::string> errorCode(std::string_view body);

// The first "Retry-After" (any case) whose trimmed value is a decimal integer above 0 (an
// optional sign, digits only, in range); 60 when none is.
int64_t retryAfterSeconds(const RelayHTTPHeaders& headers);

// The result of posting envelope `eid` given the reply: 200-202 accepted (with the body's
// integral "seq" when it has one), 401/403 unauthorized, 410 routeRevoked, 429 rateLimited,
// anything else unreachable("http_<status>").
AwayRelaySendResult sendResult(int status, const RelayHTTPHeaders& headers, std::string_view body, std::string_view eid);

}  // namespace RelayReplies
}  // namespace vazadar
