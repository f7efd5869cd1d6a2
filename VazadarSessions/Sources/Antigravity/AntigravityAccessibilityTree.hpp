#pragma once
// The app's accessibility tree as the accessibility route sees it: elements addressed by small
// indices of one registry (one per walk), facts read in one request, and the few actions the
// route takes. Every call gets the time it may still take; no time left fails at once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

struct AntigravityAXInfo {
    std::string role;  // "AXWindow", "AXWebArea", "AXLink", "AXMenuBar", ...
    std::optional<std::string> url{};
    std::vector<std::string> domClasses{};
    bool focused = false;
    bool main = false;
    bool operator==(const AntigravityAXInfo&) const = default;
};

class AntigravityAccessibilityTree {
public:
    virtual ~AntigravityAccessibilityTree() = default;

    // Whether other applications' trees can be read at all (the bus is reachable).
    virtual bool isTrusted() = 0;
    // The application element of `pid`, registered; nothing when it cannot be reached.
    virtual std::optional<int> application(int32_t pid, double remaining) = 0;
    virtual std::optional<AntigravityAXInfo> info(int index, double remaining) = 0;
    // The first `limit` children, registered (an element met twice keeps its index).
    virtual std::optional<std::vector<int>> children(int index, int limit, double remaining) = 0;
    virtual void enableManualAccessibility(int index, double remaining) = 0;
    virtual bool press(int index, double remaining) = 0;
    virtual bool raise(int index, double remaining) = 0;
    virtual bool scrollToVisible(int index, double remaining) = 0;
    virtual bool focus(int index, double remaining) = 0;
    virtual bool isFocusedWindow(int index, int32_t pid, double remaining) = 0;
    // The app's window is the active one and the app is in front.
    virtual bool isFrontmostAndActive(int32_t pid) = 0;
    // Sends the Return key to the focused element of `pid`, only while the active window is
    // that process's; false when it could not be sent.
    virtual bool sendReturn(int32_t pid, double remaining) = 0;
};

}  // namespace vazadar
