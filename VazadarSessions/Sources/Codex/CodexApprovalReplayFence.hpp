#pragma once
// A bounded first-in-first-out memory of keys: the 4096 most recently inserted distinct keys.
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace vazadar {

struct CodexApprovalReplayFence {
    static constexpr size_t capacity = 4096;

    std::unordered_set<std::string> keys;
    // Keys in insertion order; entries before `head` are forgotten.
    std::vector<std::string> order;
    size_t head = 0;

    bool contains(const std::string& key) const { return keys.contains(key); }
    // Inserting a remembered key again changes nothing (it is not refreshed).
    void insert(const std::string& key);

    bool operator==(const CodexApprovalReplayFence&) const = default;
};

}  // namespace vazadar
