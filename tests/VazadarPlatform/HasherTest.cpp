#include <gtest/gtest.h>

#include <map>
#include <unordered_map>

#include "VazadarPlatform/Base/Hasher.hpp"

using namespace vazadar;

TEST(Hasher, FeedsWhatEqualityCompares) {
    EXPECT_EQ(hashValue(0.0), hashValue(-0.0));
    EXPECT_NE(hashValue(1.0), hashValue(2.0));
    // Length prefix: ("ab","c") and ("a","bc") differ.
    Hasher a, b;
    a.combineAll(std::string("ab"), std::string("c"));
    b.combineAll(std::string("a"), std::string("bc"));
    EXPECT_NE(a.finalize(), b.finalize());
    // Optional: absent vs present empty string differ.
    EXPECT_NE(hashValue(std::optional<std::string>{}), hashValue(std::optional<std::string>{""}));
}

TEST(Hasher, MapsHashIndependentlyOfOrder) {
    std::unordered_map<std::string, int> m1, m2;
    for (int i = 0; i < 50; ++i) m1[std::to_string(i)] = i;
    for (int i = 49; i >= 0; --i) m2[std::to_string(i)] = i;
    EXPECT_EQ(hashValue(m1), hashValue(m2));
    m2["7"] = 8;
    EXPECT_NE(hashValue(m1), hashValue(m2));
}
