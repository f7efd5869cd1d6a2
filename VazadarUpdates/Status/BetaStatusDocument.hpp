#pragma once
// The release status document the maker's service publishes inside a signed envelope: where
// the current release's installer is, its digest and size, its notes, and when the statement
// was issued and until when it holds.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

enum class BetaServerState { active, updateRequired };

// A release of another edition; carried and compared, never read by the updater.
struct EnterpriseRelease {
    std::string latestVersion;
    std::string file;
    std::string sha256;
    int64_t size = 0;
    std::optional<std::string> releasedAt;

    bool operator==(const EnterpriseRelease&) const = default;
};

struct EnterpriseSection {
    std::optional<EnterpriseRelease> mac;
    std::optional<EnterpriseRelease> windows;

    bool operator==(const EnterpriseSection&) const = default;
};

struct BetaStatusDocument {
    int64_t version = 1;
    std::string channel;
    BetaServerState state = BetaServerState::active;
    std::optional<std::string> message;
    std::optional<std::string> downloadURL;
    std::optional<std::string> releaseSHA256;
    std::optional<int64_t> releaseSize;
    int64_t issuedAt = 0;
    std::optional<int64_t> notAfter;
    std::optional<std::string> latestVersion;
    std::optional<int64_t> latestReleasedAt;
    std::optional<std::string> previousVersion;
    std::optional<std::vector<std::string>> withdrawnVersions;
    std::optional<EnterpriseSection> enterprise;

    bool operator==(const BetaStatusDocument&) const = default;
};

// Absent members are left out. Integers must be whole and in range; "enterprise" is read
// leniently (a malformed release is simply absent) and never fails the document.
JSON toJSON(const BetaStatusDocument& document);
DecodeResult<BetaStatusDocument> fromJSON(const JSONIn& in, JSONTag<BetaStatusDocument>);

}  // namespace vazadar
