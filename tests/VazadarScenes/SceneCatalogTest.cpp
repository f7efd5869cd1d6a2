#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "VazadarScenes/Catalog/SceneCatalog.hpp"
#include "VazadarScenes/Scripts/MediaScenes.hpp"

namespace vazadar {
namespace {

std::vector<std::string> namesOf(const std::vector<Scene>& scenes) {
    std::vector<std::string> names;
    for (const auto& s : scenes) names.push_back(s.name);
    return names;
}

TEST(SceneCatalogTest, CatalogueOffersNineteenScenesInOrder) {
    const auto names = namesOf(SceneCatalog::scenes());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "hero-mixed-pad", "hero-motion", "reorder-glide", "focus-mode", "agents-trio",
                         "keypad-answers", "tool-kinds", "grid-order-v2", "key-nine-hub", "state-permission",
                         "state-question", "state-error", "state-tool", "state-streaming", "state-thinking",
                         "state-compacting", "state-done", "state-idle", "state-offline"}));
    EXPECT_EQ(namesOf(catalogueScenes()), names);
    EXPECT_EQ(SceneCatalog::defaultScene().name, "hero-motion");
}

// Positions count from 1, as the media list is described.
TEST(SceneCatalogTest, MediaListHoldsItsSubListsInOrder) {
    const auto names = namesOf(mediaLookupScenes());
    ASSERT_EQ(names.size(), 243u);
    const std::pair<size_t, std::string> positions[] = {
        {1, "state-colour-keys"},
        {2, "key-styles-frosted-101-dark"},
        {3, "key-styles-frosted-101-light"},
        {11, "key-styles-neko-101-light"},
        {13, "key-styles-puff-101-light"},
        {14, "hero-mixed-pad-bit-110-dark"},
        {19, "hero-mixed-pad-frosted-110-dark"},
        {20, "key-nine-hub-bit-110-dark"},
        {24, "key-nine-hub-puff-110-dark"},
        {25, "state-permission-bit-110"},
        {35, "state-permission-dew-110"},
        {74, "state-offline-puff-110"},
        {75, "sim-frosted-dark-wait"},
        {134, "sim-puff-light-bonly"},
        {135, "sim-frosted-dark-focus-appr-loop"},
        {242, "sim-puff-light-focus-q-send2"},
        {243, "launch-keypad-by-agent-110-dark"},
    };
    for (const auto& [position, name] : positions) EXPECT_EQ(names[position - 1], name) << position;
    EXPECT_EQ(namesOf(Media::siteScenes()), std::vector<std::string>(names.begin() + 13, names.begin() + 74));
    EXPECT_EQ(Media::keyStyleScene(KeypadTheme::neko, SiteMatte::light).name, "key-styles-neko-101-light");
}

TEST(SceneCatalogTest, EveryNameIsUnique) {
    std::set<std::string> names;
    for (const auto& list : {catalogueScenes(), mediaLookupScenes()})
        for (const auto& scene : list) EXPECT_TRUE(names.insert(scene.name).second) << scene.name;
    EXPECT_EQ(names.size(), 262u);
}

TEST(SceneCatalogTest, LookupComparesExactly) {
    const char* found[] = {"hero-motion", "state-offline", "key-styles-neko-101-light", "state-offline-puff-110",
                           "launch-keypad-by-agent-110-dark", "sim-bit-light-focus-q-sel2-loop", "sim-puff-light-bonly"};
    for (const char* name : found) {
        const auto scene = Scene::named(name);
        ASSERT_TRUE(scene) << name;
        EXPECT_EQ(scene->name, name);
    }
    const char* missing[] = {"Hero-Motion", "HERO-MOTION", "", "hero-motion ", " hero-motion", "hub-first",
                             "state-permission-frosted-110", "key-nine-hub-frosted-110-dark", "sim-frosted-dark"};
    for (const char* name : missing) EXPECT_EQ(Scene::named(name), std::nullopt) << name;
    EXPECT_EQ(Scene::named(std::string("hero-motion\0x", 13)), std::nullopt);
}

TEST(SceneCatalogTest, LookupsHandOutCopies) {
    auto first = Scene::named("key-nine-hub");
    ASSERT_TRUE(first);
    const auto before = first->sessions(3.0);
    first->name = "changed";
    first->pressGate.reset();
    first->sessions = [](double) { return std::vector<SessionSnapshot>{}; };
    auto scenes = SceneCatalog::scenes();
    scenes.clear();
    const auto again = Scene::named("key-nine-hub");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name, "key-nine-hub");
    EXPECT_TRUE(again->pressGate.has_value());
    EXPECT_EQ(again->sessions(3.0), before);
    EXPECT_EQ(SceneCatalog::scenes().size(), 19u);
}

}  // namespace
}  // namespace vazadar
