#include "Vazadar/VazadarApp/SessionFocus/ZCodeTaskRowSelection.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

using ElementID = ZCodeAccessibilityTree::ElementID;

constexpr size_t depthLimit = 32;
constexpr size_t firstWalkLimit = 512;
constexpr size_t rowLimit = 32;

bool isRowRole(const std::string& role) { return role == "AXRow" || role == "AXButton"; }
bool isSidebarContainerRole(const std::string& role) {
    return role == "AXOutline" || role == "AXList" || role == "AXGroup";
}

bool marksSidebar(const ZCodeAXInfo& info) {
    if (info.subrole == "AXSourceList") return true;
    if (!isSidebarContainerRole(info.role)) return false;
    if (unicode::lowercased(info.identifier).find("sidebar") != std::string::npos) return true;
    return std::any_of(info.labels.begin(), info.labels.end(),
                       [](const std::string& label) { return unicode::lowercased(label) == "sidebar"; });
}

struct WalkEntry {
    ElementID id;
    bool inSidebar;
    bool inRow;
    size_t depth;
};

struct RowReading {
    std::vector<std::string> texts;
    std::vector<std::string> taskIDs;
};

}  // namespace

std::optional<std::string> normalizedZCodeTaskID(std::string_view identifier) {
    for (std::string_view prefix : {"task:", "task-", "task/"}) {
        if (identifier.starts_with(prefix)) {
            identifier.remove_prefix(prefix.size());
            break;
        }
    }
    if (!identifier.starts_with("sess_")) return std::nullopt;
    return std::string(identifier);
}

bool selectZCodeTaskRow(int32_t pid, const std::string& taskID, const std::optional<std::string>& title,
                        ZCodeAccessibilityTree& tree, const ZCodeFocusBudget& budget) {
    if (!budget.isAlive()) return false;
    if (!tree.isTrusted()) return false;
    if (!budget.isAlive()) return false;
    auto root = tree.root(pid, budget);
    if (!root) return false;

    // First walk: the candidate rows, with every summary and child list kept.
    std::unordered_map<ElementID, ZCodeAXInfo> infos;
    std::unordered_map<ElementID, std::vector<ElementID>> childLists;
    std::unordered_set<ElementID> visited;
    std::vector<ElementID> candidates;
    std::vector<WalkEntry> stack{{*root, false, false, 0}};
    while (!stack.empty()) {
        auto entry = stack.back();
        stack.pop_back();
        if (!budget.isAlive() || entry.depth >= depthLimit || visited.size() >= firstWalkLimit) return false;
        if (!visited.insert(entry.id).second) continue;
        auto info = tree.info(entry.id, budget);
        if (!info || !budget.isAlive()) return false;
        auto children = tree.children(entry.id, budget);
        if (!children) return false;
        bool childInSidebar = false;
        bool childInRow = false;
        if (entry.inSidebar && entry.inRow) {
            childInSidebar = childInRow = true;
        } else if (entry.inSidebar) {
            if (info->pressable && isRowRole(info->role)) candidates.push_back(entry.id);
            childInSidebar = true;
            childInRow = isRowRole(info->role);
        } else {
            childInSidebar = marksSidebar(*info);
        }
        infos[entry.id] = *info;
        childLists[entry.id] = *children;
        for (auto child : *children) stack.push_back({child, childInSidebar, childInRow, entry.depth + 1});
    }

    std::optional<std::string> wantedTitle;
    if (title) {
        auto trimmed = unicode::trimWhitespaceAndNewlines(*title);
        if (!trimmed.empty()) wantedTitle = std::string(trimmed);
    }
    auto storedRole = [&](ElementID id) -> const std::string* {
        auto it = infos.find(id);
        return it == infos.end() ? nullptr : &it->second.role;
    };

    // Second walk: what each candidate's subtree shows, from the kept readings only.
    std::vector<ElementID> idMatches;
    std::vector<ElementID> titleMatches;
    bool conflict = false;
    for (auto row : candidates) {
        RowReading reading;
        std::unordered_set<ElementID> seen;
        std::vector<ElementID> rowStack{row};
        while (!rowStack.empty()) {
            auto id = rowStack.back();
            rowStack.pop_back();
            if (!seen.insert(id).second) continue;
            if (seen.size() > rowLimit) return false;
            auto it = infos.find(id);
            if (it == infos.end()) return false;
            reading.texts.insert(reading.texts.end(), it->second.labels.begin(), it->second.labels.end());
            if (auto carried = normalizedZCodeTaskID(it->second.identifier)) reading.taskIDs.push_back(*carried);
            if (auto kids = childLists.find(id); kids != childLists.end()) {
                for (auto child : kids->second) {
                    auto* role = storedRole(child);
                    if (role && *role == "AXButton") continue;
                    rowStack.push_back(child);
                }
            }
        }
        bool carriesTask = std::find(reading.taskIDs.begin(), reading.taskIDs.end(), taskID) != reading.taskIDs.end();
        bool onlyTask = std::all_of(reading.taskIDs.begin(), reading.taskIDs.end(),
                                    [&](const std::string& id) { return id == taskID; });
        if (carriesTask && onlyTask) idMatches.push_back(row);
        if (wantedTitle) {
            bool shows = std::any_of(reading.texts.begin(), reading.texts.end(), [&](const std::string& text) {
                return unicode::trimWhitespaceAndNewlines(text) == *wantedTitle;
            });
            if (shows) {
                titleMatches.push_back(row);
                if (!onlyTask) conflict = true;
            }
        }
    }

    ElementID chosen = 0;
    if (!idMatches.empty()) {
        if (idMatches.size() != 1) return false;
        chosen = idMatches.front();
    } else if (titleMatches.size() == 1 && !conflict) {
        chosen = titleMatches.front();
    } else {
        return false;
    }

    // Third walk: the chosen row must read exactly as it did.
    std::unordered_set<ElementID> checked;
    std::vector<ElementID> verifyStack{chosen};
    while (!verifyStack.empty()) {
        auto id = verifyStack.back();
        verifyStack.pop_back();
        if (!checked.insert(id).second) continue;
        if (!budget.isAlive() || checked.size() > rowLimit) return false;
        auto fresh = tree.info(id, budget);
        if (!fresh) return false;
        auto stored = infos.find(id);
        if (stored == infos.end() || !(stored->second == *fresh)) return false;
        auto freshChildren = tree.children(id, budget);
        if (!freshChildren) return false;
        auto storedChildren = childLists.find(id);
        if (storedChildren == childLists.end() || storedChildren->second != *freshChildren) return false;
        for (auto child : *freshChildren) {
            auto* role = storedRole(child);
            if (role && *role == "AXButton") continue;
            verifyStack.push_back(child);
        }
    }
    if (!budget.isAlive()) return false;
    return tree.press(chosen, budget);
}

}  // namespace vazadar
