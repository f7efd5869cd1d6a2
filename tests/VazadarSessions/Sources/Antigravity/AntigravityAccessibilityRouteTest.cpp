#include <gtest/gtest.h>

#include <map>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityAccessibilityRoute.hpp"
#include "tests/VazadarSessions/Sources/Antigravity/AntigravitySummaries.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using antigravity_test::conversationA;
using antigravity_test::conversationB;
using Outcome = AntigravityFocusOutcome;

const std::string base = "https://127.0.0.1:4100";

// A scripted app tree: what each element reports, and what a press or Return does to it.
struct ScriptedApp {
    std::map<int, AntigravityAXInfo> facts;
    std::map<int, std::vector<int>> kids;
    int app = 0;
    bool trusted = true;
    bool frontmost = true;
    int focusedWindow = -1;
    std::function<void(int)> onPress;
    std::function<void()> onReturn;
    std::function<void(int)> onInfo;
    std::vector<int> pressed;
    int manualAccessibility = 0;
    int returns = 0;
    int walks = 0;

    int add(int parent, AntigravityAXInfo info) {
        int index = static_cast<int>(facts.size()) + 1;
        facts[index] = std::move(info);
        kids[parent].push_back(index);
        return index;
    }
};

class ScriptedTree final : public AntigravityAccessibilityTree {
public:
    explicit ScriptedTree(ScriptedApp& app) : app_(app) { ++app_.walks; }
    bool isTrusted() override { return app_.trusted; }
    std::optional<int> application(int32_t, double remaining) override {
        if (remaining <= 0) return std::nullopt;
        return app_.app;
    }
    std::optional<AntigravityAXInfo> info(int index, double remaining) override {
        if (remaining <= 0) return std::nullopt;
        if (app_.onInfo) app_.onInfo(index);
        if (index == app_.app) return AntigravityAXInfo{"AXApplication"};
        auto found = app_.facts.find(index);
        if (found == app_.facts.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::vector<int>> children(int index, int limit, double remaining) override {
        if (remaining <= 0) return std::nullopt;
        auto list = app_.kids[index];
        if (static_cast<int>(list.size()) > limit) list.resize(static_cast<size_t>(limit));
        return list;
    }
    void enableManualAccessibility(int, double) override { ++app_.manualAccessibility; }
    bool press(int index, double) override {
        app_.pressed.push_back(index);
        if (app_.onPress) app_.onPress(index);
        return true;
    }
    bool raise(int, double) override { return true; }
    bool scrollToVisible(int, double) override { return true; }
    bool focus(int index, double) override {
        app_.facts[index].focused = true;
        return true;
    }
    bool isFocusedWindow(int index, int32_t, double) override { return index == app_.focusedWindow; }
    bool isFrontmostAndActive(int32_t) override { return app_.frontmost; }
    bool sendReturn(int32_t, double) override {
        ++app_.returns;
        if (app_.onReturn) app_.onReturn();
        return true;
    }

private:
    ScriptedApp& app_;
};

class AntigravityAccessibilityRouteTest : public ::testing::Test {
protected:
    Outcome run(double timeout = testing::neverTimesOut) {
        auto route = *AntigravityConversationRoute::make(AgentKind::antigravity, conversationA);
        AntigravityAccessibilityRoute worker([this] { return std::make_unique<ScriptedTree>(app); }, route, 77, {4100},
                                             flag, monotonicSeconds() + timeout);
        return worker.run();
    }
    // A window holding a web area at `page`; returns the web area.
    int window(const std::string& page, bool main = true) {
        int w = app.add(app.app, {"AXWindow", std::nullopt, {}, false, main});
        return app.add(w, {"AXWebArea", base + page});
    }
    int link(int parent, const std::string& id, std::vector<std::string> classes = {}) {
        int row = app.add(parent, {"AXGroup", std::nullopt, std::move(classes)});
        return app.add(row, {"AXLink", base + "/c/" + id});
    }

    ScriptedApp app;
    AntigravityCancellationFlag flag;
};

TEST_F(AntigravityAccessibilityRouteTest, AnAlreadyShownConversationIsSelected) {
    window("/c/" + conversationA, false);
    EXPECT_EQ(run(), Outcome::selected);
    EXPECT_TRUE(app.pressed.empty());
}

TEST_F(AntigravityAccessibilityRouteTest, PressesTheSidebarLinkFirst) {
    int area = window("/");
    int outside = link(area, conversationA);
    int sidebar = link(area, conversationA, {"x", "agy-sidebar-row"});
    app.onPress = [&](int) { app.facts[area].url = base + "/c/" + conversationA; };
    EXPECT_EQ(run(), Outcome::selected);
    EXPECT_EQ(app.pressed, std::vector<int>{sidebar});
    EXPECT_NE(outside, sidebar);
}

TEST_F(AntigravityAccessibilityRouteTest, ConversationPagesAreSearchedFirst) {
    int settings = window("/");
    link(settings, conversationA, {"agy-sidebar-row"});
    int other = window("/c/" + conversationB);
    int inConversation = link(other, conversationA);
    app.onPress = [&](int) { app.facts[other].url = base + "/c/" + conversationA; };
    EXPECT_EQ(run(), Outcome::selected);
    EXPECT_EQ(app.pressed, std::vector<int>{inConversation});
}

TEST_F(AntigravityAccessibilityRouteTest, NoWebAreaAfterThreeWalks) {
    app.add(app.app, {"AXMenuBar"});
    EXPECT_EQ(run(), Outcome::noWindow);
    EXPECT_EQ(app.walks, 3);
    EXPECT_EQ(app.manualAccessibility, 1);
}

TEST_F(AntigravityAccessibilityRouteTest, ReturnIsSentOnlyWhenEverythingHasFocus) {
    int area = window("/");
    int w = app.kids[app.app].front();
    link(area, conversationA);
    app.focusedWindow = w;
    app.onReturn = [&] { app.facts[area].url = base + "/c/" + conversationA; };
    EXPECT_EQ(run(), Outcome::selected);
    EXPECT_EQ(app.returns, 1);
}

TEST_F(AntigravityAccessibilityRouteTest, NoReturnWhileTheAppIsNotInFront) {
    int area = window("/");
    link(area, conversationA);
    app.focusedWindow = app.kids[app.app].front();
    app.frontmost = false;
    EXPECT_EQ(run(), Outcome::rejected);
    EXPECT_EQ(app.returns, 0);
}

TEST_F(AntigravityAccessibilityRouteTest, RefusalsAndTime) {
    app.trusted = false;
    EXPECT_EQ(run(), Outcome::notTrusted);
    app.trusted = true;

    int area = window("/");
    int found = link(area, conversationB);
    EXPECT_EQ(run(), Outcome::notFound) << "only another conversation's link";

    app.facts[found].url = base + "/c/" + conversationA;
    app.onPress = [&](int) { app.facts[found].role = "AXButton"; };
    EXPECT_EQ(run(), Outcome::rejected) << "the link changed after the press";

    app.onPress = nullptr;
    app.facts[found].role = "AXLink";
    // Cancelled at the first look for the selected conversation after the press.
    app.onInfo = [&](int index) {
        if (index == area && !app.pressed.empty()) flag.cancel();
    };
    EXPECT_EQ(run(5), Outcome::timedOut) << "cancelled while confirming";
}

}  // namespace
}  // namespace vazadar
