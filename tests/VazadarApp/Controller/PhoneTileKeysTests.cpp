// The key sets the controller hands the detail tile worker: the worker reads a missing layout
// as one wanting every key, so a layout that wants none must keep an empty set.
#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"

namespace vazadar {
namespace {

TEST(PhoneTileKeys, EachLayoutGetsTheKeysItWantsAndAnEmptySetWhenItWantsNone) {
    const auto wide = *PadTileLayout::rect(236, 118, 708, 118);
    const auto tall = *PadTileLayout::rect(200, 120, 400, 60);
    const std::set<int64_t> all{0, 1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* name;
        PhonePadStatus status;
        DetailTileWorker::ImageKeys want;
    };
    const auto status = [](int64_t connected, std::vector<PadTileLayout> layouts,
                           std::optional<std::unordered_map<PadTileLayout, std::set<int64_t>>> keys, bool state) {
        PhonePadStatus s;
        s.connected = connected;
        s.layouts = std::move(layouts);
        s.imageKeys = std::move(keys);
        s.stateWanted = state;
        return s;
    };
    const std::vector<Case> cases{
        {"a phone without layouts wants the standard grid", status(1, {}, std::nullopt, false),
         {{PadTileLayout::standard, all}}},
        {"no phone wants nothing", status(0, {}, std::nullopt, false), {}},
        {"listed layouts want every key", status(1, {wide}, std::nullopt, false), {{wide, all}}},
        {"a phone drawing from the pad state wants no images", status(1, {wide}, std::nullopt, true), {{wide, {}}}},
        {"asked keys stand; a listed layout not asked for wants none",
         status(2, {wide, tall}, std::unordered_map<PadTileLayout, std::set<int64_t>>{{wide, {1, 4}}}, true),
         {{wide, {1, 4}}, {tall, {}}}},
        {"an empty asked set stays empty", status(1, {wide}, std::unordered_map<PadTileLayout, std::set<int64_t>>{{wide, {}}}, false),
         {{wide, {}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(AppController::phoneTileKeys(c.status), c.want) << c.name;
}

}  // namespace
}  // namespace vazadar
