#pragma once
// Why a signed status envelope was refused.
#include <cstdint>
#include <string>

namespace vazadar {

struct BetaStatusError {
    enum class Kind { unsupportedVersion, wrongChannel, malformedVersion, malformed, badSignature, invalidPublicKey, releasedAtAfterIssuedAt };

    Kind kind = Kind::malformed;
    // The document's "v" for unsupportedVersion.
    int64_t version = 0;
    // The channel for wrongChannel, the offending version text for malformedVersion.
    std::string text;

    static BetaStatusError unsupportedVersion(int64_t version) { return {Kind::unsupportedVersion, version, {}}; }
    static BetaStatusError wrongChannel(std::string channel) { return {Kind::wrongChannel, 0, std::move(channel)}; }
    static BetaStatusError malformedVersion(std::string version) { return {Kind::malformedVersion, 0, std::move(version)}; }
    static BetaStatusError of(Kind kind) { return {kind, 0, {}}; }

    std::string description() const;
    bool operator==(const BetaStatusError&) const = default;
};

}  // namespace vazadar
