#include <gtest/gtest.h>

#include <filesystem>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayRender.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;

namespace {

std::string fixture(const char* name) {
    return vazadar::testing::readFile(vazadar::testing::fixturesDir() / "crypto" / "canonical-json" / name);
}

std::string firstLine(std::string text) { return text.substr(0, text.find('\n')); }

}  // namespace

// Bytes made outside the project (see the fixture folder's README).
TEST(RelayCanonicalJSONTest, MatchesBytesMadeElsewhere) {
    auto input = parseJSON(fixture("input.json"));
    ASSERT_TRUE(input);
    auto canonical = RelayCoding::canonicalJSON(*input);
    ASSERT_TRUE(canonical);
    EXPECT_EQ(canonical->text, fixture("canonical.json"));
    EXPECT_EQ(canonical->digest, firstLine(fixture("canonical.sha256")));

    // Parsing the canonical text again changes nothing.
    auto again = RelayCoding::canonicalJSON(*parseJSON(canonical->text));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *canonical);
}

TEST(RelayCanonicalJSONTest, RenderMatchesBytesMadeElsewhere) {
    auto render = RelayRender::make("Allow Bash in ~/src/vazadar?", "ls -la /tmp", {}, {"allow", "deny"}, true);
    ASSERT_TRUE(render);
    auto canonical = render->canonicalForm();
    ASSERT_TRUE(canonical);
    EXPECT_EQ(canonical->text, fixture("render.json"));
    EXPECT_EQ(canonical->digest, firstLine(fixture("render.sha256")));
}
