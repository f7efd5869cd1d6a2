#include "VazadarUpdates/Status/ReleaseVersion.hpp"

#include <gtest/gtest.h>

namespace vazadar {
namespace {

TEST(ReleaseVersionTest, LeadingComponentsAndDottedVersions) {
    struct Case {
        const char* text;
        std::vector<int64_t> components;
    };
    const Case cases[] = {
        {"1.2.3-rc2", {1, 2, 3}}, {"1..2", {1, 2}},  {"1.2.x.4", {1, 2}},     {"x1.2", {}},
        {"", {}},                 {"-1.2", {1, 2}},  {"+1.+2", {1, 2}},       {"1.-2.3", {1}},
        {"7", {7}},               {"2.0", {2, 0}},   {"99999999999999999999.1", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(versionComponents(c.text), c.components) << c.text;
    EXPECT_TRUE(isDottedVersion("2.0"));
    EXPECT_TRUE(isDottedVersion("1.2.3-rc1"));
    EXPECT_FALSE(isDottedVersion("7"));
    EXPECT_FALSE(isDottedVersion(""));
}

TEST(ReleaseVersionTest, StrictReleaseAndCandidateForms) {
    EXPECT_EQ(parseReleaseVersion("1.2.3"), (ReleaseVersion{1, 2, 3, std::nullopt}));
    EXPECT_EQ(parseReleaseVersion("0.12.0-rc4"), (ReleaseVersion{0, 12, 0, 4}));
    EXPECT_EQ(parseReleaseVersion("0.0.0"), (ReleaseVersion{0, 0, 0, std::nullopt}));
    for (const char* bad : {"1.2", "1.2.3.4", "01.2.3", "1.2.3-rc", "1.2.3-rc01", "1.2.3-rc.1", "1.2.3-beta", "1..3", "+1.2.3",
                            "1.2.3-rc1-rc2", " 1.2.3", "1.2.\u0663", "9223372036854775808.0.0", ""})
        EXPECT_FALSE(parseReleaseVersion(bad).has_value()) << bad;
}

TEST(ReleaseVersionTest, Ordering) {
    struct Case {
        const char* a;
        const char* b;
        bool older;
    };
    const Case cases[] = {
        {"1.2.3", "1.2.4", true},         {"1.10.0", "1.9.9", false},       {"2.0.0", "10.0.0", true},
        {"1.2", "1.2.0", false},          {"1.2.3-rc1", "1.2.3", true},     {"1.2.3", "1.2.3-rc1", false},
        {"1.2.3-rc1", "1.2.3-rc2", true}, {"1.2.3-rc2", "1.2.3-rc2", false}, {"1.2.3-beta", "1.2.3", false},
        {"1.4.0-rc2", "1.4.0", true},     {"dev-build", "1.4.0", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isVersionOlderThan(c.a, c.b), c.older) << c.a << " < " << c.b;
}

}  // namespace
}  // namespace vazadar
