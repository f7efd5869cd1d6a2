#include <gtest/gtest.h>

#include <map>

#include "VazadarSessions/Sources/Antigravity/AntigravityLiveAccessibilityTree.hpp"
#include "VazadarPlatform/X11/X11WindowActivation.hpp"

namespace vazadar {
namespace {

// An accessibility layer answering from a table of elements.
class TableAccessibility final : public AccessibilityAccess {
public:
    std::map<std::string, std::vector<AccessibleElementID>> children_;
    std::map<std::string, WebFacts> facts_;
    std::vector<std::string> calls;
    int returns = 0;

    bool isTrusted() override { return true; }
    std::optional<AccessibleElementID> application(int32_t, double) override { return AccessibleElementID{"bus", "/app"}; }
    std::optional<AccessibleAttributes> attributes(const AccessibleElementID&, bool, double) override { return {}; }
    std::optional<std::vector<std::string>> actionNames(const AccessibleElementID&, double) override { return {}; }
    std::optional<int64_t> childCount(const AccessibleElementID& e, double) override {
        calls.push_back("count " + e.path);
        auto found = children_.find(e.path);
        if (found == children_.end()) return std::nullopt;
        return static_cast<int64_t>(found->second.size());
    }
    std::optional<std::vector<AccessibleElementID>> children(const AccessibleElementID& e, int64_t count, double) override {
        auto list = children_[e.path];
        list.resize(static_cast<size_t>(count));
        return list;
    }
    bool press(const AccessibleElementID&, double) override { return true; }
    bool setValue(const AccessibleElementID&, const std::string&, double) override { return false; }
    std::optional<WebFacts> webFacts(const AccessibleElementID& e, double) override {
        auto found = facts_.find(e.path);
        if (found == facts_.end()) return std::nullopt;
        return found->second;
    }
    bool sendReturnKey(double) override {
        ++returns;
        return true;
    }
};

TEST(AntigravityLiveAccessibilityTree, RegistersElementsOnceAndReadsAtMostTheLimit) {
    auto access = std::make_shared<TableAccessibility>();
    std::vector<AccessibleElementID> many;
    for (int i = 0; i < 600; ++i) many.push_back({"bus", "/e" + std::to_string(i)});
    access->children_["/app"] = {{"bus", "/a"}, {"bus", "/b"}, {"bus", "/wide"}};
    access->children_["/a"] = {{"bus", "/shared"}};
    access->children_["/b"] = {{"bus", "/shared"}};
    access->children_["/wide"] = many;
    access->facts_["/a"] = {"AXLink", "https://127.0.0.1:1/c/x", {"agy-sidebar-row"}, true, false};

    AntigravityLiveAccessibilityTree tree(access, nullptr, 77);
    auto app = tree.application(77, 1);
    ASSERT_TRUE(app);
    auto top = tree.children(*app, 512, 1);
    ASSERT_EQ(top->size(), 3u);
    EXPECT_EQ(tree.children((*top)[2], 512, 1)->size(), 512u) << "the first 512 of 600";
    auto viaA = tree.children((*top)[0], 512, 1);
    auto viaB = tree.children((*top)[1], 512, 1);
    EXPECT_EQ(*viaA, *viaB) << "one element, one index";
    auto info = tree.info((*top)[0], 1);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->role, "AXLink");
    EXPECT_TRUE(info->focused);
    EXPECT_EQ(info->domClasses, std::vector<std::string>{"agy-sidebar-row"});

    EXPECT_FALSE(tree.info(999, 1)) << "an index of no element";
    size_t before = access->calls.size();
    EXPECT_FALSE(tree.children(*app, 512, 0)) << "no time left: no call at all";
    EXPECT_EQ(access->calls.size(), before);
}

TEST(AntigravityLiveAccessibilityTree, NoReturnKeyWithoutAnActiveWindowOfTheApp) {
    auto access = std::make_shared<TableAccessibility>();
    AntigravityLiveAccessibilityTree tree(access, nullptr, 77);
    EXPECT_FALSE(tree.isFrontmostAndActive(77));
    EXPECT_FALSE(tree.sendReturn(77, 1));
    EXPECT_EQ(access->returns, 0);
}

}  // namespace
}  // namespace vazadar
