#pragma once
// Finding, counting, removing and placing the system's own entry in the PermissionRequest
// list of a config.json tree. Ownership is the caller's predicate.
#include <functional>
#include <string>

#include "VazadarIntegration/ZCode/ZCodeConfigNode.hpp"

namespace vazadar::ZCodeConfig {

using OwnTest = std::function<bool(const Node&)>;

// An object whose first "vazadar" member is the JSON string "1".
bool isMarked(const Node& entry);
// Some entry under any event is not marked.
bool hasForeignHooks(const Node& root);
// "hooks.enabled" is true and exactly one group holds own entries: `matcher`'s group, holding
// `entry` as its only own entry.
bool isCurrent(const Node& root, const Node& entry, const std::string& matcher, const OwnTest& isOwn);
Node removingOwnHooks(const Node& root, const OwnTest& isOwn);
Node installing(const Node& entry, const Node& root, const std::string& matcher, const OwnTest& isOwn);
size_t ownHookCount(const Node& root, const OwnTest& isOwn);

}  // namespace vazadar::ZCodeConfig
