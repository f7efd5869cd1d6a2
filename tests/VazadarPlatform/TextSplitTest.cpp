#include "VazadarPlatform/Base/TextSplit.hpp"

#include <gtest/gtest.h>

namespace vazadar {
namespace {

TEST(TextSplitTest, KeepsEveryPieceEmptyOnesIncluded) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(splitKeepingEmpty("service.indexTick", '.'), (Pieces{"service", "indexTick"}));
    EXPECT_EQ(splitKeepingEmpty("a..b", '.'), (Pieces{"a", "", "b"}));
    EXPECT_EQ(splitKeepingEmpty(".a.", '.'), (Pieces{"", "a", ""}));
    EXPECT_EQ(splitKeepingEmpty("", '.'), (Pieces{""}));
    EXPECT_EQ(splitKeepingEmpty("/", '/'), (Pieces{"", ""}));
}

}  // namespace
}  // namespace vazadar
