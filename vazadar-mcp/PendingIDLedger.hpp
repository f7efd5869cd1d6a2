#pragma once
// The raw ids of forwarded requests still awaiting their answer, in order, with the sum of
// their byte lengths. An answer's id finds its entry by exact text, else by an equal decoded
// string or an equal number when exactly one entry is such.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vazadar::mcp {

class PendingIDLedger {
public:
    static constexpr std::size_t maxEntries = 64;
    static constexpr std::size_t maxBytes = 262144;

    // False, leaving the ledger as it was, when the entry or its bytes would pass the limits.
    bool admit(const std::string& id);
    std::optional<std::size_t> pendingIndex(std::string_view id) const;
    // Removes the entry an answer's id finds; nothing when none.
    void release(std::string_view id);
    void clear();

    std::size_t count() const { return ids_.size(); }
    std::size_t totalBytes() const { return bytes_; }
    const std::vector<std::string>& ids() const { return ids_; }

    // Two raw ids that name the same request without being the same text.
    static bool equivalent(std::string_view pending, std::string_view answer);

private:
    std::vector<std::string> ids_;
    std::size_t bytes_ = 0;
};

}  // namespace vazadar::mcp
