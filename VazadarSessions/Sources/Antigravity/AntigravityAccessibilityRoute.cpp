#include "VazadarSessions/Sources/Antigravity/AntigravityAccessibilityRoute.hpp"

#include <algorithm>
#include <unordered_set>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityConversationFocus.hpp"

namespace vazadar {

namespace {

using Outcome = AntigravityFocusOutcome;

constexpr std::string_view sidebarRow = "agy-sidebar-row";

}  // namespace

AntigravityAccessibilityRoute::AntigravityAccessibilityRoute(TreeFactory factory, const AntigravityConversationRoute& route,
                                                             int32_t pid, std::set<uint16_t> serverPorts,
                                                             const AntigravityCancellationFlag& cancellation,
                                                             double deadline)
    : factory_(std::move(factory)),
      route_(route),
      pid_(pid),
      serverPorts_(std::move(serverPorts)),
      cancellation_(cancellation),
      deadline_(deadline) {}

bool AntigravityAccessibilityRoute::timeUp() const {
    return cancellation_.isCancelled() || monotonicSeconds() >= deadline_;
}

AntigravityFocusOutcome AntigravityAccessibilityRoute::orTimedOut(Outcome outcome) const {
    if ((outcome == Outcome::notFound || outcome == Outcome::rejected || outcome == Outcome::failed) && timeUp())
        return Outcome::timedOut;
    return outcome;
}

AntigravityFocusOutcome AntigravityAccessibilityRoute::run() {
    if (timeUp()) return Outcome::timedOut;
    auto tree = factory_();
    if (!tree || !tree->isTrusted()) return Outcome::notTrusted;
    auto candidates = collectWebAreas(*tree);
    for (int walk = 1; candidates.empty() && walk < maxWalks; ++walk) {
        if (cancellation_.isCancelled() || remaining() <= pauseStep) break;
        if (walk == 1 && !timeUp())
            if (auto app = tree->application(pid_, remaining())) tree->enableManualAccessibility(*app, remaining());
        cancellation_.pause(std::min(remaining(), pauseStep));
        if (timeUp()) return Outcome::timedOut;
        tree = factory_();
        if (!tree) return Outcome::notTrusted;
        candidates = collectWebAreas(*tree);
    }
    if (timeUp()) return Outcome::timedOut;
    if (candidates.empty()) return Outcome::noWindow;
    for (const auto& candidate : candidates)
        if (candidate.path == route_.path()) return Outcome::selected;
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const WebAreaCandidate& c) { return c.path.starts_with("/c/"); });

    for (int pass = 0; pass < maxPasses; ++pass) {
        bool anyEmpty = false;
        for (const auto& candidate : candidates) {
            if (timeUp()) return Outcome::timedOut;
            auto [link, empty] = findRouteLink(*tree, candidate.webArea);
            if (link) return orTimedOut(press(*tree, candidate, *link));
            anyEmpty = anyEmpty || empty;
        }
        if (!anyEmpty || pass == maxPasses - 1 || cancellation_.isCancelled() || remaining() <= pauseStep)
            return orTimedOut(Outcome::notFound);
        cancellation_.pause(std::min(remaining(), pauseStep));
        if (timeUp()) return Outcome::timedOut;
    }
    return orTimedOut(Outcome::notFound);
}

std::vector<AntigravityAccessibilityRoute::WebAreaCandidate> AntigravityAccessibilityRoute::collectWebAreas(
    AntigravityAccessibilityTree& tree) {
    std::vector<WebAreaCandidate> result;
    if (remaining() <= 0) return result;
    auto app = tree.application(pid_, remaining());
    if (!app) return result;
    struct Entry {
        int element;
        int depth;
        std::optional<int> window;
    };
    std::vector<Entry> stack{{*app, 0, std::nullopt}};
    std::unordered_set<int> visited;
    while (!stack.empty()) {
        Entry entry = stack.back();
        stack.pop_back();
        if (remaining() <= 0 || static_cast<int>(visited.size()) >= windowWalkLimit) break;
        if (!visited.insert(entry.element).second) continue;
        auto facts = tree.info(entry.element, remaining());
        if (!facts || facts->role == "AXMenuBar") continue;
        if (facts->role == "AXWindow") entry.window = entry.element;
        if (facts->role == "AXWebArea") {
            if (auto path = AntigravityConversationFocus::routePath(facts->url, serverPorts_))
                result.push_back({entry.window, entry.element, *path});
            continue;
        }
        if (entry.depth >= windowWalkDepth) continue;
        auto children = tree.children(entry.element, childLimit, remaining());
        if (!children) continue;
        for (auto it = children->rbegin(); it != children->rend(); ++it)
            stack.push_back({*it, entry.depth + 1, entry.window});
    }
    return result;
}

std::pair<std::optional<int>, bool> AntigravityAccessibilityRoute::findRouteLink(AntigravityAccessibilityTree& tree,
                                                                                  int webArea) {
    auto children = tree.children(webArea, childLimit, remaining());
    if (!children) return {std::nullopt, false};
    if (children->empty()) return {std::nullopt, true};
    struct Entry {
        int element;
        int depth;
        bool inSidebar;
    };
    std::vector<Entry> stack;
    for (auto it = children->rbegin(); it != children->rend(); ++it) stack.push_back({*it, 1, false});
    std::unordered_set<int> visited{webArea};
    std::optional<int> firstOther;
    while (!stack.empty()) {
        Entry entry = stack.back();
        stack.pop_back();
        if (remaining() <= 0 || static_cast<int>(visited.size()) >= linkWalkLimit) break;
        if (!visited.insert(entry.element).second) continue;
        auto facts = tree.info(entry.element, remaining());
        if (!facts || facts->role == "AXMenuBar") continue;
        auto path = AntigravityConversationFocus::routePath(facts->url, serverPorts_);
        if (facts->role == "AXWebArea" && !path) continue;
        bool inSidebar = entry.inSidebar || std::find(facts->domClasses.begin(), facts->domClasses.end(), sidebarRow) !=
                                                facts->domClasses.end();
        if (facts->role == "AXLink" && path == route_.path()) {
            if (inSidebar) return {entry.element, false};
            if (!firstOther) firstOther = entry.element;
            continue;
        }
        if (entry.depth > linkWalkDepth) continue;
        auto next = tree.children(entry.element, childLimit, remaining());
        if (!next) continue;
        for (auto it = next->rbegin(); it != next->rend(); ++it) stack.push_back({*it, entry.depth + 1, inSidebar});
    }
    return {firstOther, false};
}

bool AntigravityAccessibilityRoute::showsRoute(AntigravityAccessibilityTree& tree, int webArea) {
    auto facts = tree.info(webArea, remaining());
    return facts && AntigravityConversationFocus::routePath(facts->url, serverPorts_) == route_.path();
}

bool AntigravityAccessibilityRoute::linkStillMatches(AntigravityAccessibilityTree& tree, int link) {
    auto facts = tree.info(link, remaining());
    return facts && facts->role == "AXLink" && AntigravityConversationFocus::linkMatches(facts->url, route_, serverPorts_);
}

AntigravityFocusOutcome AntigravityAccessibilityRoute::press(AntigravityAccessibilityTree& tree,
                                                             const WebAreaCandidate& candidate, int link) {
    if (timeUp()) return Outcome::timedOut;
    if (!linkStillMatches(tree, link)) return Outcome::rejected;
    if (timeUp()) return Outcome::timedOut;
    if (!tree.press(link, remaining())) return Outcome::failed;
    if (timeUp()) return Outcome::timedOut;
    double waited = 0;
    for (;;) {
        if (showsRoute(tree, candidate.webArea)) return Outcome::selected;
        double step = std::min({remaining(), confirmWindow - waited, confirmStep});
        if (step <= 0) return focusAndConfirm(tree, candidate, link);
        cancellation_.pause(step);
        if (cancellation_.isCancelled()) return Outcome::timedOut;
        waited += step;
        if (timeUp()) return Outcome::timedOut;
    }
}

AntigravityFocusOutcome AntigravityAccessibilityRoute::focusAndConfirm(AntigravityAccessibilityTree& tree,
                                                                       const WebAreaCandidate& candidate, int link) {
    if (!candidate.window) return Outcome::rejected;
    int window = *candidate.window;
    int webArea = candidate.webArea;
    if (!linkStillMatches(tree, link)) return Outcome::rejected;
    tree.raise(window, remaining());
    tree.scrollToVisible(link, remaining());
    if (!tree.focus(webArea, remaining()) || !tree.focus(link, remaining())) return Outcome::rejected;
    if (remaining() <= 0) return Outcome::timedOut;

    auto ready = [&](bool& refused) {
        auto windowFacts = tree.info(window, remaining());
        auto areaFacts = tree.info(webArea, remaining());
        auto linkFacts = tree.info(link, remaining());
        if (!windowFacts || !areaFacts || !linkFacts) return false;
        if (linkFacts->role != "AXLink" ||
            AntigravityConversationFocus::routePath(linkFacts->url, serverPorts_) != route_.path()) {
            refused = true;
            return false;
        }
        if (windowFacts->role != "AXWindow" || !windowFacts->main) return false;
        if (!tree.isFrontmostAndActive(pid_)) return false;
        return tree.isFocusedWindow(window, pid_, remaining()) && areaFacts->focused && linkFacts->focused;
    };
    double waited = 0;
    for (;;) {
        bool refused = false;
        if (ready(refused)) break;
        if (refused) return Outcome::rejected;
        double step = std::min({remaining(), focusWindow - waited, confirmStep});
        if (step <= 0) return Outcome::rejected;
        cancellation_.pause(step);
        waited += step;
        if (remaining() <= 0) return Outcome::timedOut;
    }

    // Checked once more right before the key goes out.
    auto windowFacts = tree.info(window, remaining());
    auto areaFacts = tree.info(webArea, remaining());
    auto linkFacts = tree.info(link, remaining());
    if (!tree.isFrontmostAndActive(pid_) || !windowFacts || windowFacts->role != "AXWindow" || !windowFacts->main ||
        !tree.isFocusedWindow(window, pid_, remaining()) || !areaFacts || areaFacts->role != "AXWebArea" ||
        !areaFacts->focused || !AntigravityConversationFocus::routePath(areaFacts->url, serverPorts_) || !linkFacts ||
        linkFacts->role != "AXLink" || !linkFacts->focused ||
        !AntigravityConversationFocus::linkMatches(linkFacts->url, route_, serverPorts_))
        return Outcome::rejected;
    if (remaining() <= 0) return Outcome::timedOut;
    if (!tree.sendReturn(pid_, remaining())) return Outcome::rejected;
    if (remaining() <= 0) return Outcome::timedOut;
    waited = 0;
    for (;;) {
        if (showsRoute(tree, webArea)) return Outcome::selected;
        double step = std::min({remaining(), confirmWindow - waited, confirmStep});
        if (step <= 0) return Outcome::rejected;
        cancellation_.pause(step);
        waited += step;
        if (remaining() <= 0) return Outcome::timedOut;
    }
}

}  // namespace vazadar
