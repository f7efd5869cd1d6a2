#include "Vazadar/VazadarApp/SessionFocus/KimiCodeSessionFocus.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

using Outcome = KimiCodeSessionFocus::Outcome;
using ElementID = ZCodeAccessibilityTree::ElementID;

constexpr size_t readLimit = 4096;
constexpr size_t expandDepthLimit = 64;
constexpr size_t titleDepthLimit = 8;
constexpr size_t verifyLimit = 64;
constexpr double retryPause = 0.15;

constexpr std::array<std::pair<Outcome, std::string_view>, 11> outcomeNames{{
    {Outcome::selected, "selected"},
    {Outcome::alreadySelected, "alreadySelected"},
    {Outcome::noTitle, "noTitle"},
    {Outcome::notTrusted, "notTrusted"},
    {Outcome::noSidebar, "noSidebar"},
    {Outcome::notFound, "notFound"},
    {Outcome::ambiguous, "ambiguous"},
    {Outcome::workspaceMissing, "workspaceMissing"},
    {Outcome::changed, "changed"},
    {Outcome::failed, "failed"},
    {Outcome::timedOut, "timedOut"},
}};

// Ends an attempt that cannot read the sidebar within its limits.
struct KimiSidebarUnreadable {};

// A label in the form titles are compared in: whitespace runs as one space, composed.
std::string comparable(std::string_view text) { return unicode::nfc(KimiCodeSessionFocus::normalizedLabel(text)); }

struct RowRecord {
    ElementID id;
    std::string title;
    std::optional<std::string> group;
    bool selected;
};

// The caches, counter and findings of one attempt.
class Attempt {
public:
    Attempt(ZCodeAccessibilityTree& tree, const ZCodeFocusBudget& budget) : tree_(tree), budget_(budget) {}

    const ZCodeAXInfo& read(ElementID id) {
        if (auto it = infos_.find(id); it != infos_.end()) return it->second;
        if (++visits_ > readLimit || !budget_.isAlive()) throw KimiSidebarUnreadable{};
        auto info = tree_.info(id, budget_);
        if (!info) throw KimiSidebarUnreadable{};
        auto children = tree_.children(id, budget_);
        if (!children) throw KimiSidebarUnreadable{};
        childLists_[id] = std::move(*children);
        return infos_[id] = std::move(*info);
    }
    const std::vector<ElementID>& children(ElementID id) {
        read(id);
        return childLists_[id];
    }

    std::optional<ElementID> findSidebar(ElementID root) {
        std::vector<std::pair<ElementID, size_t>> stack{{root, 0}};
        while (!stack.empty()) {
            auto [id, depth] = stack.back();
            stack.pop_back();
            const auto& info = read(id);
            if (info.hasDOMClass("sessions")) return id;
            if (depth >= expandDepthLimit || info.role == "AXMenuBar") continue;
            const auto& kids = children(id);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, depth + 1});
        }
        return std::nullopt;
    }

    void collectRows(ElementID sidebar) {
        std::vector<std::pair<ElementID, size_t>> stack;
        const auto& top = children(sidebar);
        for (auto it = top.rbegin(); it != top.rend(); ++it) stack.push_back({*it, 1});
        while (!stack.empty()) {
            auto [id, depth] = stack.back();
            stack.pop_back();
            const auto info = read(id);
            if (info.hasDOMClass("gh")) {
                auto title = rowTitle(id, 0);
                if (title) groupTitles_.insert(*title);
                currentGroup_ = title;
            } else if (info.hasDOMClass("se")) {
                if (auto title = rowTitle(id, 0)) rows_.push_back({id, *title, currentGroup_, info.hasDOMClass("on")});
            } else if (depth < expandDepthLimit) {
                const auto& kids = children(id);
                for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, depth + 1});
            }
        }
    }

    std::optional<std::string> rowTitle(ElementID id, size_t depth) {
        const auto info = read(id);
        if (info.role == "AXStaticText") {
            for (const auto& label : info.labels) {
                auto normal = comparable(label);
                if (!normal.empty()) return normal;
            }
            return std::nullopt;
        }
        if (depth >= titleDepthLimit) return std::nullopt;
        const auto kids = children(id);
        for (auto child : kids) {
            const auto& role = read(child).role;
            if (role == "AXButton" || role == "AXPopUpButton") continue;
            if (auto title = rowTitle(child, depth + 1)) return title;
        }
        return std::nullopt;
    }

    Outcome verifyAndPress(ElementID row) {
        std::vector<ElementID> stack{row};
        size_t verified = 0;
        while (!stack.empty()) {
            auto id = stack.back();
            stack.pop_back();
            if (verified >= verifyLimit || !budget_.isAlive()) throw KimiSidebarUnreadable{};
            auto fresh = tree_.info(id, budget_);
            if (!fresh) throw KimiSidebarUnreadable{};
            auto freshChildren = tree_.children(id, budget_);
            if (!freshChildren) throw KimiSidebarUnreadable{};
            auto stored = infos_.find(id);
            auto storedChildren = childLists_.find(id);
            if (stored == infos_.end() || !(stored->second == *fresh) || storedChildren == childLists_.end() ||
                storedChildren->second != *freshChildren) {
                return Outcome::changed;
            }
            ++verified;
            for (auto it = freshChildren->rbegin(); it != freshChildren->rend(); ++it) {
                if (infos_.contains(*it)) stack.push_back(*it);
            }
        }
        if (!budget_.isAlive()) return Outcome::timedOut;
        return tree_.press(row, budget_) ? Outcome::selected : Outcome::failed;
    }

    const std::vector<RowRecord>& rows() const { return rows_; }
    const std::set<std::string>& groupTitles() const { return groupTitles_; }

private:
    ZCodeAccessibilityTree& tree_;
    const ZCodeFocusBudget& budget_;
    std::unordered_map<ElementID, ZCodeAXInfo> infos_;
    std::unordered_map<ElementID, std::vector<ElementID>> childLists_;
    size_t visits_ = 0;
    std::set<std::string> groupTitles_;
    std::optional<std::string> currentGroup_;
    std::vector<RowRecord> rows_;
};

bool hasLabel(const ZCodeAXInfo& info, std::initializer_list<std::string_view> wanted) {
    return std::any_of(info.labels.begin(), info.labels.end(), [&](const std::string& label) {
        return std::find(wanted.begin(), wanted.end(), label) != wanted.end();
    });
}

}  // namespace

std::string_view KimiCodeSessionFocus::rawValue(Outcome outcome) {
    for (const auto& [value, name] : outcomeNames) {
        if (value == outcome) return name;
    }
    return "failed";
}

std::optional<KimiCodeSessionFocus::Outcome> KimiCodeSessionFocus::outcomeFromRawValue(std::string_view text) {
    for (const auto& [value, name] : outcomeNames) {
        if (name == text) return value;
    }
    return std::nullopt;
}

std::string KimiCodeSessionFocus::normalizedLabel(std::string_view text) {
    std::string out;
    std::string piece;
    for (char32_t c : unicode::decodeUTF8(text)) {
        if (unicode::isWhitespaceOrNewline(c)) {
            if (!piece.empty()) {
                if (!out.empty()) out += ' ';
                out += piece;
                piece.clear();
            }
        } else {
            unicode::appendUTF8(piece, c);
        }
    }
    if (!piece.empty()) {
        if (!out.empty()) out += ' ';
        out += piece;
    }
    return out;
}

KimiCodeSessionFocus::Environment KimiCodeSessionFocus::Environment::standard() {
    return Environment{
        [] { return monotonicSeconds(); },
        [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); },
        [](std::string_view line) { AppLog::log(line); },
    };
}

KimiCodeSessionFocus::Outcome KimiCodeSessionFocus::focus(int32_t pid, const std::optional<std::string>& title,
                                                          const std::optional<std::string>& workspace,
                                                          ZCodeAccessibilityTree& tree,
                                                          const ZCodeFocusBudget& budget) {
    std::string wanted = title ? comparable(*title) : std::string();
    if (wanted.empty()) return Outcome::noTitle;
    if (!budget.isAlive()) return Outcome::timedOut;
    if (!tree.isTrusted()) return Outcome::notTrusted;
    if (!budget.isAlive()) return Outcome::timedOut;
    auto root = tree.root(pid, budget);
    if (!root) return Outcome::timedOut;
    std::string group = workspace ? comparable(*workspace) : std::string();
    Attempt attempt(tree, budget);
    try {
        auto sidebar = attempt.findSidebar(*root);
        if (!sidebar) return Outcome::noSidebar;
        attempt.collectRows(*sidebar);
        std::vector<const RowRecord*> candidates;
        for (const auto& row : attempt.rows()) {
            if (row.title == wanted) candidates.push_back(&row);
        }
        if (candidates.size() >= 2 && !group.empty()) {
            std::erase_if(candidates, [&](const RowRecord* row) { return row->group != group; });
            if (candidates.empty()) return Outcome::ambiguous;
        }
        if (candidates.size() == 1) {
            if (candidates.front()->selected) return Outcome::alreadySelected;
            return attempt.verifyAndPress(candidates.front()->id);
        }
        if (candidates.size() >= 2) return Outcome::ambiguous;
        if (!group.empty() && !attempt.groupTitles().empty()) {
            return attempt.groupTitles().contains(group) ? Outcome::notFound : Outcome::workspaceMissing;
        }
        return Outcome::notFound;
    } catch (const KimiSidebarUnreadable&) {
        return budget.isAlive() ? Outcome::failed : Outcome::timedOut;
    }
}

std::optional<bool> KimiCodeSessionFocus::composerIsEmpty(ZCodeAccessibilityTree::ElementID root,
                                                          ZCodeAccessibilityTree& tree,
                                                          const ZCodeFocusBudget& budget) {
    std::vector<std::pair<ElementID, size_t>> stack{{root, 0}};
    size_t visits = 0;
    bool sawEmpty = false;
    while (!stack.empty()) {
        auto [id, depth] = stack.back();
        stack.pop_back();
        if (++visits > readLimit || !budget.isAlive()) return std::nullopt;
        auto info = tree.info(id, budget);
        if (!info) return std::nullopt;
        if (info->role == "AXTextArea" && info->hasDOMClass("ProseMirror")) {
            if (!info->value) return std::nullopt;
            if (!normalizedLabel(*info->value).empty()) return false;
            sawEmpty = true;
            continue;
        }
        if (depth > 63 || info->role == "AXMenuBar" || info->hasDOMClass("sessions") ||
            info->hasDOMClass("chat-scroll") || info->hasDOMClass("history-window")) {
            continue;
        }
        auto children = tree.children(id, budget);
        if (!children) return std::nullopt;
        for (auto it = children->rbegin(); it != children->rend(); ++it) stack.push_back({*it, depth + 1});
    }
    if (sawEmpty) return true;
    return std::nullopt;
}

std::optional<ZCodeAccessibilityTree::ElementID> KimiCodeSessionFocus::reloadMenuItem(
    ZCodeAccessibilityTree::ElementID root, ZCodeAccessibilityTree& tree, const ZCodeFocusBudget& budget) {
    auto childrenWithRole = [&](ElementID parent, std::string_view role,
                                std::initializer_list<std::string_view> labels) {
        std::vector<ElementID> found;
        for (auto child : tree.children(parent, budget).value_or(std::vector<ElementID>{})) {
            auto info = tree.info(child, budget);
            if (!info || info->role != role) continue;
            if (labels.size() != 0 && !hasLabel(*info, labels)) continue;
            found.push_back(child);
        }
        return found;
    };
    // A menu bar hangs off the application, or, on Linux desktops, off one of its windows.
    auto bars = childrenWithRole(root, "AXMenuBar", {});
    for (auto window : childrenWithRole(root, "AXWindow", {})) {
        auto inWindow = childrenWithRole(window, "AXMenuBar", {});
        bars.insert(bars.end(), inWindow.begin(), inWindow.end());
    }
    for (auto bar : bars) {
        for (auto view : childrenWithRole(bar, "AXMenuBarItem", {"View", "视图"})) {
            for (auto menu : childrenWithRole(view, "AXMenu", {})) {
                auto items = childrenWithRole(menu, "AXMenuItem", {"Reload Page", "刷新"});
                if (items.size() == 1) return items.front();
            }
        }
    }
    return std::nullopt;
}

KimiCodeSessionFocus::Outcome KimiCodeSessionFocus::reloadPage(const KimiSessionFocusRequest& request,
                                                               const ZCodeFocusBudget& budget, KimiReloadGate& gate,
                                                               std::string_view logLabel, double settle,
                                                               const std::shared_ptr<AccessibilityAccess>& access,
                                                               const Environment& environment) {
    auto log = [&](std::string_view message) {
        environment.log("tap " + std::string(logLabel) + ": " + std::string(message));
    };
    auto attempt = [&] {
        ZCodeAccessibilityTree tree(access, true);
        return focus(request.pid, request.title, request.workspace, tree, budget);
    };
    auto first = attempt();
    if (first != Outcome::workspaceMissing) return first;
    if (!gate.allows(environment.now())) {
        log("kimi reload skipped: rate limit");
        return Outcome::workspaceMissing;
    }
    if (!budget.isAlive()) return Outcome::timedOut;
    ZCodeAccessibilityTree tree(access, true);
    auto root = tree.root(request.pid, budget);
    auto stillMissing = [&] { return budget.isAlive() ? Outcome::workspaceMissing : Outcome::timedOut; };
    if (!root || composerIsEmpty(*root, tree, budget) != std::optional<bool>(true)) {
        log("kimi reload skipped: draft");
        return stillMissing();
    }
    auto item = reloadMenuItem(*root, tree, budget);
    if (!item || !budget.isAlive()) {
        log("kimi reload skipped: no View > Reload Page");
        return stillMissing();
    }
    // Noted before the press, so that a failed press also counts.
    gate.note(environment.now());
    if (!tree.press(*item, budget)) {
        log("kimi reload failed");
        return Outcome::failed;
    }
    log("kimi reload: View > Reload Page");
    double start = environment.now();
    for (;;) {
        environment.sleep(retryPause);
        if (!budget.isAlive()) return Outcome::timedOut;
        auto outcome = attempt();
        switch (outcome) {
        case Outcome::selected:
        case Outcome::alreadySelected:
        case Outcome::ambiguous:
        case Outcome::changed:
        case Outcome::notTrusted:
        case Outcome::timedOut: return outcome;
        default: break;
        }
        if (environment.now() >= start + settle) return outcome;
    }
}

}  // namespace vazadar
