#pragma once
// One sealed relay message as it travels: a header the relay reads (version, route, message
// id, collapse token, the sender's ephemeral key, the answered ephemeral key, deadline and
// size) and the nonce and ciphertext it cannot read. Ciphertexts are 256 to 16384 bytes in
// steps of 256.
//
// Wire form: "v" integer 2; "route", "eid", "ca" unpadded base64url; "ep", "pe" (answers
// only), "n", "ct" padded standard base64; "exp", "sz" integers.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

class RelayWireEnvelope {
public:
    template <class T>
    using Result = std::expected<T, RelayCoreError>;

    // Checks in order: version 2 (invalidVersion); route 16, eid 16, ca 8, ep 32, pe 32 bytes
    // (invalidFieldLength with the field's name); sz at most 16384 (oversizeCiphertext), at
    // least 256 and a multiple of 256 (invalidSizeAlignment); nonce 12 bytes
    // (invalidFieldLength("nonce")); ct exactly sz bytes (invalidSizeAlignment(sz)).
    static Result<RelayWireEnvelope> make(int64_t version, std::string route, std::string eid, std::string ca, std::string ep,
                                          std::optional<std::string> pe, int64_t exp, int64_t sz, std::string nonce, std::string ct);

    // Reads a received object key by key, failing at the first bad one: "v" (missing or not
    // an integer: invalidFieldLength("v"); not 2: invalidVersion), "route", "eid", "ca", "ep",
    // "exp", "sz", "n", "ct", then "pe" when present; then make(). Other keys are ignored
    // here, but they stay in the received object and so in what an open authenticates.
    static Result<RelayWireEnvelope> fromJSON(const JSON& object);
    // The same from bytes; bytes that are no JSON object are
    // malformedEnvelope("top-level JSON object expected").
    static Result<RelayWireEnvelope> fromJSONData(std::string_view bytes);

    // The header object of loose fields: "v" 2, "route", "eid", "ca", "ep", "exp", "sz" and
    // "pe" when given.
    static JSON headerObject(std::string_view route, std::string_view eid, std::string_view ca, std::string_view ep,
                             std::optional<std::string_view> pe, int64_t exp, int64_t sz);

    // The header object; no "n", no "ct".
    JSON jsonObject() const;
    // The header as compact JSON with sorted keys and "/" unescaped: the bytes a seal
    // authenticates.
    Result<std::string> aad() const;
    // The header with "n" and "ct".
    JSON wireObject() const;
    Result<std::string> wireData() const;
    Result<std::string> wireJSON() const;
    // RelayCoding::routeCaKey of route and ca: 32 characters.
    std::string collapseId() const;

    int64_t version() const { return version_; }
    const std::string& route() const { return route_; }
    const std::string& eid() const { return eid_; }
    const std::string& ca() const { return ca_; }
    const std::string& ep() const { return ep_; }
    const std::optional<std::string>& pe() const { return pe_; }
    int64_t exp() const { return exp_; }
    int64_t sz() const { return sz_; }
    const std::string& nonce() const { return nonce_; }
    const std::string& ct() const { return ct_; }

    bool operator==(const RelayWireEnvelope&) const = default;

private:
    RelayWireEnvelope() = default;

    int64_t version_ = 0;
    std::string route_;
    std::string eid_;
    std::string ca_;
    std::string ep_;
    std::optional<std::string> pe_;
    int64_t exp_ = 0;
    int64_t sz_ = 0;
    std::string nonce_;
    std::string ct_;
};

}  // namespace vazadar
