#pragma once
// A stand-in for another application's accessibility tree, behind the platform interface:
// nodes with attributes, actions and children, built by the test, changed at will, and a
// record of the presses and text set.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Accessibility/AccessibilityAccess.hpp"

namespace vazadar::testing {

class FakeAccessibility final : public AccessibilityAccess {
public:
    struct Node {
        AccessibleAttributes attributes;
        std::vector<std::string> actions;
        std::vector<int> children;
        // The child read fails for this node.
        bool childReadFails = false;
    };

    bool trusted = true;
    int32_t pid = 4242;
    // Called before every read or action with the node's index (to change the tree or move
    // a clock in the middle of a walk).
    std::function<void(int)> onCall;

    // The application node is 0.
    FakeAccessibility() { nodes_.push_back(Node{{.role = "AXApplication", .title = ""}, {}, {}}); }

    int add(int parent, AccessibleAttributes attributes, std::vector<std::string> actions = {}) {
        std::lock_guard guard(lock_);
        nodes_.push_back(Node{std::move(attributes), std::move(actions), {}});
        int index = static_cast<int>(nodes_.size()) - 1;
        if (parent >= 0) nodes_[static_cast<size_t>(parent)].children.push_back(index);
        return index;
    }
    Node& node(int index) {
        std::lock_guard guard(lock_);
        return nodes_[static_cast<size_t>(index)];
    }
    // A button or row that offers the press action.
    int addPressable(int parent, AccessibleAttributes attributes) {
        return add(parent, std::move(attributes), {std::string(pressAction)});
    }

    std::vector<int> pressed() const {
        std::lock_guard guard(lock_);
        return pressed_;
    }
    std::map<int, std::string> values() const {
        std::lock_guard guard(lock_);
        return setValues_;
    }
    int calls() const {
        std::lock_guard guard(lock_);
        return calls_;
    }

    static AccessibleElementID idOf(int index) { return {":1.99", "/node/" + std::to_string(index)}; }

    bool isTrusted() override { return trusted; }
    std::optional<AccessibleElementID> application(int32_t wanted, double timeout) override {
        if (!call(0, timeout) || wanted != pid) return std::nullopt;
        return idOf(0);
    }
    std::optional<AccessibleAttributes> attributes(const AccessibleElementID& element, bool domClasses,
                                                   double timeout) override {
        auto index = indexOf(element);
        if (!index || !call(*index, timeout)) return std::nullopt;
        std::lock_guard guard(lock_);
        auto out = nodes_[static_cast<size_t>(*index)].attributes;
        if (!domClasses) out.domClasses.reset();
        return out;
    }
    std::optional<std::vector<std::string>> actionNames(const AccessibleElementID& element, double timeout) override {
        auto index = indexOf(element);
        if (!index || !call(*index, timeout)) return std::nullopt;
        std::lock_guard guard(lock_);
        return nodes_[static_cast<size_t>(*index)].actions;
    }
    std::optional<int64_t> childCount(const AccessibleElementID& element, double timeout) override {
        auto index = indexOf(element);
        if (!index || !call(*index, timeout)) return std::nullopt;
        std::lock_guard guard(lock_);
        const auto& node = nodes_[static_cast<size_t>(*index)];
        if (node.childReadFails) return std::nullopt;
        return static_cast<int64_t>(node.children.size());
    }
    std::optional<std::vector<AccessibleElementID>> children(const AccessibleElementID& element, int64_t count,
                                                             double timeout) override {
        auto index = indexOf(element);
        if (!index || !call(*index, timeout)) return std::nullopt;
        std::lock_guard guard(lock_);
        const auto& node = nodes_[static_cast<size_t>(*index)];
        if (node.childReadFails || static_cast<size_t>(count) > node.children.size()) return std::nullopt;
        std::vector<AccessibleElementID> out;
        for (int64_t i = 0; i < count; ++i) out.push_back(idOf(node.children[static_cast<size_t>(i)]));
        return out;
    }
    bool press(const AccessibleElementID& element, double timeout) override {
        auto index = indexOf(element);
        if (!index || !call(*index, timeout)) return false;
        std::lock_guard guard(lock_);
        const auto& actions = nodes_[static_cast<size_t>(*index)].actions;
        if (std::find(actions.begin(), actions.end(), pressAction) == actions.end()) return false;
        pressed_.push_back(*index);
        return true;
    }
    bool setValue(const AccessibleElementID& element, const std::string& text, double timeout) override {
        auto index = indexOf(element);
        if (!index || !call(*index, timeout)) return false;
        std::lock_guard guard(lock_);
        setValues_[*index] = text;
        nodes_[static_cast<size_t>(*index)].attributes.value = text;
        return true;
    }

private:
    std::optional<int> indexOf(const AccessibleElementID& element) const {
        constexpr std::string_view prefix = "/node/";
        if (!element.path.starts_with(prefix)) return std::nullopt;
        int index = std::stoi(element.path.substr(prefix.size()));
        std::lock_guard guard(lock_);
        if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return std::nullopt;
        return index;
    }
    bool call(int index, double timeout) {
        if (!(timeout > 0)) return false;
        {
            std::lock_guard guard(lock_);
            ++calls_;
        }
        if (onCall) onCall(index);
        return true;
    }

    mutable std::mutex lock_;
    std::vector<Node> nodes_;
    std::vector<int> pressed_;
    std::map<int, std::string> setValues_;
    int calls_ = 0;
};

}  // namespace vazadar::testing
