#include "VazadarIntegration/ZCode/ZCodeHookEntries.hpp"

#include <algorithm>

namespace vazadar::ZCodeConfig {
namespace {

constexpr std::string_view permissionRequest = "PermissionRequest";

const Node* permissionList(const Node& root) {
    const auto* hooks = root.member("hooks");
    const auto* events = hooks ? hooks->member("events") : nullptr;
    return events ? events->member(permissionRequest) : nullptr;
}

// A group's entries: its first "hooks" member when that is an array.
const std::vector<Node>* entriesOf(const Node& group) {
    const auto* hooks = group.member("hooks");
    return hooks && hooks->isArray() ? &hooks->elements : nullptr;
}

bool hasMatcher(const Node& group, const std::string& matcher) {
    const auto* m = group.member("matcher");
    return m && m->isString() && *m->string == matcher;
}

// The PermissionRequest list of a copy that has one.
Node* mutablePermissionList(Node& root) {
    Node* hooks = root.mutableMember("hooks");
    Node* events = hooks ? hooks->mutableMember("events") : nullptr;
    return events ? events->mutableMember(permissionRequest) : nullptr;
}

}  // namespace

bool isMarked(const Node& entry) {
    const auto* marker = entry.member("vazadar");
    return marker && marker->isString() && *marker->string == "1";
}

bool hasForeignHooks(const Node& root) {
    const auto* hooks = root.member("hooks");
    const auto* events = hooks ? hooks->member("events") : nullptr;
    if (!events || !events->isObject()) return false;
    for (const auto& event : events->members) {
        if (!event.value.isArray()) continue;
        for (const auto& group : event.value.elements) {
            const auto* entries = entriesOf(group);
            if (!entries) continue;
            for (const auto& entry : *entries) {
                if (!isMarked(entry)) return true;
            }
        }
    }
    return false;
}

bool isCurrent(const Node& root, const Node& entry, const std::string& matcher, const OwnTest& isOwn) {
    const auto* hooks = root.member("hooks");
    const auto* enabled = hooks ? hooks->member("enabled") : nullptr;
    if (!enabled || !enabled->isLiteral("true")) return false;
    const auto* list = permissionList(root);
    if (!list || !list->isArray()) return false;
    const Node* ownGroup = nullptr;
    for (const auto& group : list->elements) {
        const auto* entries = entriesOf(group);
        if (!entries || std::none_of(entries->begin(), entries->end(), isOwn)) continue;
        if (ownGroup) return false;
        ownGroup = &group;
    }
    if (!ownGroup || !hasMatcher(*ownGroup, matcher)) return false;
    std::vector<Node> own;
    for (const auto& e : *entriesOf(*ownGroup)) {
        if (isOwn(e)) own.push_back(e);
    }
    return own == std::vector<Node>{entry};
}

Node removingOwnHooks(const Node& root, const OwnTest& isOwn) {
    const auto* list = permissionList(root);
    if (!list || !list->isArray()) return root;
    Node out = root;
    Node* edited = mutablePermissionList(out);
    std::vector<Node> kept;
    kept.reserve(edited->elements.size());
    for (auto& group : edited->elements) {
        const auto* entries = entriesOf(group);
        if (!entries || std::none_of(entries->begin(), entries->end(), isOwn)) {
            kept.push_back(std::move(group));
            continue;
        }
        Node remaining = Node::array();
        for (const auto& e : *entries) {
            if (!isOwn(e)) remaining.elements.push_back(e);
        }
        if (remaining.elements.empty()) continue;
        group.setMember("hooks", std::move(remaining));
        kept.push_back(std::move(group));
    }
    edited->elements = std::move(kept);
    return out;
}

Node installing(const Node& entry, const Node& root, const std::string& matcher, const OwnTest& isOwn) {
    if (isCurrent(root, entry, matcher, isOwn)) return root;
    Node out = removingOwnHooks(root, isOwn);
    if (!out.isObject()) out = Node::object();
    Node& hooks = out.objectMember("hooks");
    hooks.setMemberFirst("enabled", trueValue());
    Node& events = hooks.objectMember("events");
    Node* list = events.mutableMember(permissionRequest);
    if (!list) {
        events.setMember(permissionRequest, Node::array());
        list = events.mutableMember(permissionRequest);
    } else if (!list->isArray()) {
        *list = Node::array();
    }
    auto group = std::find_if(list->elements.begin(), list->elements.end(),
                              [&](const Node& g) { return g.isObject() && hasMatcher(g, matcher); });
    if (group != list->elements.end()) {
        if (Node* entries = group->mutableMember("hooks"); entries && entries->isArray()) {
            entries->elements.push_back(entry);
        } else {
            group->setMember("hooks", Node::array({entry}));
        }
    } else {
        Node fresh = Node::object();
        fresh.setMember("matcher", Node::quoted(matcher));
        fresh.setMember("hooks", Node::array({entry}));
        list->elements.push_back(std::move(fresh));
    }
    return out;
}

size_t ownHookCount(const Node& root, const OwnTest& isOwn) {
    const auto* list = permissionList(root);
    if (!list || !list->isArray()) return 0;
    size_t count = 0;
    for (const auto& group : list->elements) {
        if (const auto* entries = entriesOf(group)) count += static_cast<size_t>(std::count_if(entries->begin(), entries->end(), isOwn));
    }
    return count;
}

}  // namespace vazadar::ZCodeConfig
