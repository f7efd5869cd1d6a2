#include <gtest/gtest.h>

#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {
enum class Shade { light, deepBlue };
}  // namespace

template <>
struct RawValueNames<Shade> {
    static constexpr std::string_view typeName = "Shade";
    static constexpr RawValueTable<Shade, 2> table{{{Shade::light, "light"}, {Shade::deepBlue, "deep-blue"}}};
};

namespace {

static_assert(toString(Shade::deepBlue) == "deep-blue");
static_assert(allCases<Shade> == std::array{Shade::light, Shade::deepBlue});

TEST(RawValueNames, ReadsBothWays) {
    EXPECT_EQ(toString(Shade::light), "light");
    EXPECT_EQ(fromString<Shade>("deep-blue"), Shade::deepBlue);
    EXPECT_EQ(fromString<Shade>("Deep-Blue"), std::nullopt);
    EXPECT_EQ(fromString<Shade>(""), std::nullopt);
}

TEST(RawValueNames, JSONIsTheRawValue) {
    EXPECT_EQ(toJSON(Shade::deepBlue), JSON("deep-blue"));
    EXPECT_EQ(decodeJSON<Shade>(R"("light")"), Shade::light);
    EXPECT_EQ(decodeJSON<std::vector<Shade>>(R"(["deep-blue","light"])"), (std::vector{Shade::deepBlue, Shade::light}));

    auto unknown = decodeJSON<Shade>(R"("dark")");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().kind, DecodeError::Kind::dataCorrupted);
    EXPECT_EQ(unknown.error().description, "Cannot initialize Shade from invalid String value dark");

    auto number = decodeJSON<Shade>("3");
    ASSERT_FALSE(number);
    EXPECT_EQ(number.error().kind, DecodeError::Kind::typeMismatch);
}

}  // namespace
}  // namespace vazadar
