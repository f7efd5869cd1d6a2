#pragma once
// The envelope vectors made outside the project (tests/fixtures/relay/make-envelope-vectors.py),
// byte fields decoded from hex.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayDirection.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

struct RelayEnvelopeVector {
    std::string name;
    RelayDirection direction = RelayDirection::macToPhone;
    std::string route, eid, ca, nonce;
    int64_t exp = 0;
    std::string macStaticPrivate, phoneStaticPrivate, ephemeralPrivate;
    std::optional<std::string> requestEphemeralPrivate, pe;
    std::string mxPub, pxPub, ep;
    std::string plaintext;
    std::string transcript, staticZ, ephemeralZ, salt, kAuth, kMsg;
    std::string aad, wire;
};

inline std::vector<RelayEnvelopeVector> relayEnvelopeVectors() {
    const std::string text = readFile(vazadar::testing::fixturesDir() / "relay" / "envelope-vectors.json");
    auto tree = parseJSON(text);
    EXPECT_TRUE(tree && tree->is_array());
    std::vector<RelayEnvelopeVector> vectors;
    if (!tree) return vectors;
    auto bytes = [](const JSON& c, const char* key) { return *RelayCoding::hexDecode(c.at(key).get<std::string>()); };
    for (const JSON& c : *tree) {
        RelayEnvelopeVector v;
        v.name = c.at("name").get<std::string>();
        v.direction = *relayDirection(c.at("direction").get<uint8_t>());
        v.route = bytes(c, "route");
        v.eid = bytes(c, "eid");
        v.ca = bytes(c, "ca");
        v.nonce = bytes(c, "nonce");
        v.exp = c.at("exp").get<int64_t>();
        v.macStaticPrivate = bytes(c, "macStaticPrivate");
        v.phoneStaticPrivate = bytes(c, "phoneStaticPrivate");
        v.ephemeralPrivate = bytes(c, "ephemeralPrivate");
        if (c.contains("requestEphemeralPrivate")) {
            v.requestEphemeralPrivate = bytes(c, "requestEphemeralPrivate");
            v.pe = bytes(c, "pe");
        }
        v.mxPub = bytes(c, "mxPub");
        v.pxPub = bytes(c, "pxPub");
        v.ep = bytes(c, "ep");
        v.plaintext = c.at("plaintext").get<std::string>();
        v.transcript = bytes(c, "transcript");
        v.staticZ = bytes(c, "staticZ");
        v.ephemeralZ = bytes(c, "ephemeralZ");
        v.salt = bytes(c, "salt");
        v.kAuth = bytes(c, "kAuth");
        v.kMsg = bytes(c, "kMsg");
        v.aad = c.at("aad").get<std::string>();
        v.wire = c.at("wire").get<std::string>();
        vectors.push_back(std::move(v));
    }
    EXPECT_EQ(vectors.size(), 5u);
    return vectors;
}

}  // namespace vazadar::testing
