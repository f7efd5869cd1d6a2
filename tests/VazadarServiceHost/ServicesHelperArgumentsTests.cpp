#include "VazadarServiceHost/Program/ServicesHelperArguments.hpp"

#include <gtest/gtest.h>

namespace vazadar {
namespace {

TEST(ServicesHelperArguments, OptionsAnywhereTheFirstOccurrenceDecides) {
    using A = ServicesHelperArguments;
    struct Case {
        std::vector<std::string> arguments;
        A expected;
    };
    const std::vector<Case> cases{
        {{}, A{}},
        {{"--services-dir", "/s", "--version"}, A{true, "/s", std::nullopt}},
        {{"x", "--home-dir", "/h", "--services-dir", "rel", "--services-dir", "/other"}, A{false, "rel", "/h"}},
        // The first occurrence is the last argument: the default folder.
        {{"--home-dir", "/h", "--services-dir"}, A{false, std::nullopt, "/h"}},
        // A value may itself look like an option.
        {{"--services-dir", "--version"}, A{true, "--version", std::nullopt}},
        {{"--services-dir=/s"}, A{}},
    };
    for (const Case& c : cases) EXPECT_EQ(A::parse(c.arguments), c.expected) << ::testing::PrintToString(c.arguments);
}

}  // namespace
}  // namespace vazadar
