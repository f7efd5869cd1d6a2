#include "VazadarPhonePad/RelayNet/RelayReplies.hpp"

#include <charconv>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar::RelayReplies {

namespace {

std::optional<JSON> bodyObject(std::string_view body) {
    auto tree = parseJSON(body);
    if (!tree || !tree->is_object()) return std::nullopt;
    return std::move(*tree);
}

// An optional sign, then digits only, within 64 bits.
std::optional<int64_t> decimal(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    else if (text.starts_with('-')) return std::nullopt;  // never above 0
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> errorCode(std::string_view body) {
    auto object = bodyObject(body);
    if (!object) return std::nullopt;
    auto found = object->find("error");
    if (found == object->end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

int64_t retryAfterSeconds(const RelayHTTPHeaders& headers) {
    for (const auto& [name, value] : headers) {
        if (unicode::lowercased(name) != "retry-after") continue;
        const auto seconds = decimal(unicode::trimWhitespaceAndNewlines(value));
        if (seconds && *seconds > 0) return *seconds;
    }
    return defaultRetryAfterSeconds;
}

AwayRelaySendResult sendResult(int status, const RelayHTTPHeaders& headers, std::string_view body, std::string_view eid) {
    switch (status) {
        case 200:
        case 201:
        case 202: {
            std::optional<int64_t> seq;
            if (auto object = bodyObject(body)) {
                auto found = object->find("seq");
                seq = RelayCoding::int64Value(found == object->end() ? nullptr : &*found);
            }
            return AwayRelaySendResult::accepted(std::string(eid), seq);
        }
        case 401:
        case 403: return AwayRelaySendResult::unauthorized(errorCode(body).value_or("http_" + std::to_string(status)));
        case 410: return AwayRelaySendResult::routeRevoked();
        case 429: return AwayRelaySendResult::rateLimited(retryAfterSeconds(headers));
        default: return AwayRelaySendResult::unreachable("http_" + std::to_string(status));
    }
}

}  // namespace vazadar::RelayReplies
