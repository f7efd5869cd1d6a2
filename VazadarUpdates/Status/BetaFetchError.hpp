#pragma once
// Why the release status fetch gave no body.
#include <string>

namespace vazadar {

struct BetaFetchError {
    enum class Kind { http, notHTTP, tooLarge };

    Kind kind = Kind::notHTTP;
    // The HTTP status for http.
    int status = 0;

    static BetaFetchError http(int status) { return {Kind::http, status}; }
    static BetaFetchError of(Kind kind) { return {kind, 0}; }

    std::string description() const;
    bool operator==(const BetaFetchError&) const = default;
};

}  // namespace vazadar
