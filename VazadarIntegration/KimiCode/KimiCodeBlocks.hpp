#pragma once
// The managed block of [[hooks]] tables in Kimi Code's config.toml, between two marker
// comment lines: rendering, finding, and splicing it in or out. The rest of the text passes
// through byte for byte; nothing here touches a file.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vazadar {

class KimiCodeBlocks {
public:
    using Range = std::pair<size_t, size_t>;  // [start, end) in bytes

    KimiCodeBlocks(std::string variantID, std::string hookPath);

    static const std::vector<std::string>& hookEvents();

    std::string startMarker() const;
    std::string endMarker() const;
    // The shell word for the script and `event`, escaped for a TOML basic string.
    std::string commandValue(const std::string& event) const;
    std::string renderBlock() const;
    // From the first start marker through the first end marker after it.
    std::optional<Range> blockRange(std::string_view text) const;
    // The block with its own line feed and one line feed of a blank line before it.
    std::optional<Range> removalRange(std::string_view text) const;
    bool isBlockCurrent(std::string_view text) const;
    // The text with the block in place (an existing block replaced, else appended).
    std::string placing(std::string_view text) const;
    // The text without the removal range; unchanged when there is none.
    std::string removing(std::string_view text) const;

private:
    std::string variantID_;
    std::string hookPath_;
};

}  // namespace vazadar
