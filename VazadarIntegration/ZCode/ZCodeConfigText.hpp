#pragma once
// Bytes to the exact tree and back, and comparison as JSON values.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarIntegration/ZCode/ZCodeConfigNode.hpp"

namespace vazadar::ZCodeConfig {

// A predicate about the file, worded to follow "ZCode config.json ".
struct FormatError {
    std::string message;
    bool operator==(const FormatError&) const = default;
};

// Accepted only when both the span reader and a strict JSON reader accept the bytes, with an
// object or array at the top.
std::expected<Node, FormatError> parse(std::string_view bytes);
// Two spaces per level, raw keys and scalars kept, no final line feed.
void render(const Node& node, std::string& out, int depth = 0);
std::string rendered(const Node& node);
// Equal as JSON values (member order and number spelling ignored); false when either side
// cannot be read back.
bool equivalent(const std::optional<Node>& a, const std::optional<Node>& b);
bool equivalent(const Node* a, const Node* b);

}  // namespace vazadar::ZCodeConfig
