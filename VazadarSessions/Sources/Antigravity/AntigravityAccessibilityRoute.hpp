#pragma once
// Brings a conversation forward through the app's accessibility tree when it offers no
// DevTools endpoint: finds the web areas showing Antigravity pages, presses the conversation's
// link (the sidebar's first) and watches the page's URL; when a press does not navigate, it
// focuses the page and the link and sends Return. Runs synchronously on the caller's thread.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "VazadarSessions/Sources/Antigravity/AntigravityAccessibilityTree.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityCancellationFlag.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityConversationRoute.hpp"

namespace vazadar {

class AntigravityAccessibilityRoute {
public:
    using TreeFactory = std::function<std::unique_ptr<AntigravityAccessibilityTree>()>;

    struct WebAreaCandidate {
        std::optional<int> window;
        int webArea = 0;
        std::string path;
    };

    static constexpr double pauseStep = 0.08;
    static constexpr int maxWalks = 3;
    static constexpr int maxPasses = 3;
    static constexpr int windowWalkLimit = 512;
    static constexpr int windowWalkDepth = 16;
    static constexpr int linkWalkLimit = 4096;
    static constexpr int linkWalkDepth = 63;
    static constexpr int childLimit = 512;
    static constexpr double confirmWindow = 0.35;
    static constexpr double focusWindow = 0.15;
    static constexpr double confirmStep = 0.025;

    AntigravityAccessibilityRoute(TreeFactory factory, const AntigravityConversationRoute& route, int32_t pid,
                                  std::set<uint16_t> serverPorts, const AntigravityCancellationFlag& cancellation,
                                  double deadline);

    AntigravityFocusOutcome run();

private:
    double remaining() const { return cancellation_.remaining(deadline_); }
    bool timeUp() const;
    AntigravityFocusOutcome orTimedOut(AntigravityFocusOutcome outcome) const;
    std::vector<WebAreaCandidate> collectWebAreas(AntigravityAccessibilityTree& tree);
    std::pair<std::optional<int>, bool> findRouteLink(AntigravityAccessibilityTree& tree, int webArea);
    AntigravityFocusOutcome press(AntigravityAccessibilityTree& tree, const WebAreaCandidate& candidate, int link);
    AntigravityFocusOutcome focusAndConfirm(AntigravityAccessibilityTree& tree, const WebAreaCandidate& candidate, int link);
    bool showsRoute(AntigravityAccessibilityTree& tree, int webArea);
    bool linkStillMatches(AntigravityAccessibilityTree& tree, int link);

    TreeFactory factory_;
    AntigravityConversationRoute route_;
    int32_t pid_;
    std::set<uint16_t> serverPorts_;
    const AntigravityCancellationFlag& cancellation_;
    double deadline_;
};

}  // namespace vazadar
