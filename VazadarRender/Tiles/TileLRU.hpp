#pragma once
// A small least-recently-used cache: every read hit and every store advances a tick; a new key
// at capacity first evicts the entry used longest ago.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

namespace vazadar {

template <class Key, class Value, class Hash = std::hash<Key>>
class TileLRU {
public:
    struct Item {
        Value value;
        uint64_t used = 0;
    };

    explicit TileLRU(size_t capacity) : capacity_(capacity) {}

    size_t capacity() const { return capacity_; }
    uint64_t tick() const { return tick_; }
    size_t size() const { return items_.size(); }
    bool contains(const Key& key) const { return items_.count(key) != 0; }

    // A hit counts as a use.
    Value* get(const Key& key) {
        auto it = items_.find(key);
        if (it == items_.end()) return nullptr;
        it->second.used = ++tick_;
        return &it->second.value;
    }

    void set(const Key& key, Value value) {
        ++tick_;
        auto it = items_.find(key);
        if (it == items_.end() && items_.size() >= capacity_) {
            if (auto oldest = leastRecentlyUsed()) items_.erase(*oldest);
        }
        items_.insert_or_assign(key, Item{std::move(value), tick_});
    }

    void erase(const Key& key) { items_.erase(key); }
    // Empties the items; tick and capacity stay.
    void removeAllItems() { items_.clear(); }

    std::optional<Key> leastRecentlyUsed() const {
        const Key* best = nullptr;
        uint64_t bestUsed = 0;
        for (const auto& [key, item] : items_) {
            if (best == nullptr || item.used < bestUsed) {
                best = &key;
                bestUsed = item.used;
            }
        }
        if (best == nullptr) return std::nullopt;
        return *best;
    }

private:
    size_t capacity_;
    uint64_t tick_ = 0;
    std::unordered_map<Key, Item, Hash> items_;
};

}  // namespace vazadar
