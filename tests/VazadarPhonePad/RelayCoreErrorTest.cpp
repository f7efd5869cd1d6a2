#include <gtest/gtest.h>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"

using namespace vazadar;

TEST(RelayCoreErrorTest, DescriptionIsTheCaseWithItsValues) {
    const std::pair<RelayCoreError, const char*> cases[] = {
        {RelayCoreError::invalidFieldLength("hex"), R"(invalidFieldLength("hex"))"},
        {RelayCoreError::malformedEnvelope("expected type=\"instr\"\n"), R"(malformedEnvelope("expected type=\"instr\"\n"))"},
        {RelayCoreError::persistenceFailed("rename failed (errno=13) at C:\\x"), R"(persistenceFailed("rename failed (errno=13) at C:\\x"))"},
        {RelayCoreError::invalidVersion(-3), "invalidVersion(-3)"},
        {RelayCoreError::invalidDirection(255), "invalidDirection(255)"},
        {RelayCoreError::oversizePlaintext(12289), "oversizePlaintext(12289)"},
        {RelayCoreError::invalidCounter(0), "invalidCounter(0)"},
        {RelayCoreError::replayedCounter(5, 7), "replayedCounter(5, last: 7)"},
        {RelayCoreError::counterRegression(18446744073709551615u, 1), "counterRegression(stored: 18446744073709551615, attempted: 1)"},
        {RelayCoreError::expired(1000, 2000), "expired(deadlineMs: 1000, nowMs: 2000)"},
        {RelayCoreError::clockSkewExceeded(1, 900002, 900000), "clockSkewExceeded(atMs: 1, nowMs: 900002, maxSkewMs: 900000)"},
        {RelayCoreError::randomGenerationFailed(-1), "randomGenerationFailed(-1)"},
        {RelayCoreError::renderTooLarge(2093), "renderTooLarge(2093)"},
        {RelayCoreError::aeadOpenFailed(), "aeadOpenFailed"},
        {RelayCoreError::actionsNotAllowedOnIncompleteRender(), "actionsNotAllowedOnIncompleteRender"},
        {RelayCoreError::unknownRoute(), "unknownRoute"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.description(), text);
    EXPECT_EQ(RelayCoreError::malformedEnvelope(std::string("a\x01'\t", 4)).description(), R"(malformedEnvelope("a\u{1}\'\t"))");
}

TEST(RelayCoreErrorTest, EqualOnlyWithTheSameCaseAndPayload) {
    EXPECT_EQ(RelayCoreError::invalidFieldLength("hex"), RelayCoreError::invalidFieldLength("hex"));
    EXPECT_NE(RelayCoreError::invalidFieldLength("hex"), RelayCoreError::invalidFieldLength("hex-char"));
    EXPECT_NE(RelayCoreError::invalidFieldLength("x"), RelayCoreError::malformedEnvelope("x"));
    EXPECT_NE(RelayCoreError::oversizePlaintext(1), RelayCoreError::oversizeCiphertext(1));
    EXPECT_NE(RelayCoreError::replayedCounter(5, 7), RelayCoreError::replayedCounter(7, 5));
    EXPECT_NE(RelayCoreError::invalidCounter(0), RelayCoreError::invalidKeyLength());
    EXPECT_EQ(RelayCoreError::lowOrderPoint(), RelayCoreError::lowOrderPoint());
}
