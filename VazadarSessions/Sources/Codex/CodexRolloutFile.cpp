#include "VazadarSessions/Sources/Codex/CodexRolloutFile.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "VazadarPlatform/Files/FileRevision.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"

namespace vazadar {

namespace {

constexpr std::array<std::string_view, 3> turnMarkers{
    "\"type\":\"task_started\"", "\"type\":\"task_complete\"", "\"type\":\"turn_aborted\""};
constexpr size_t longestMarker = 22;

std::optional<RegularFile> openFile(const std::filesystem::path& path) {
    auto file = RegularFile::open(path, true);
    if (!file) return std::nullopt;
    return std::move(*file);
}

// The start of the line that holds `position`: after the last newline below it, searched
// backwards in windows never below `minimum`.
uint64_t lineStart(const RegularFile& file, uint64_t position, uint64_t minimum) {
    uint64_t end = position;
    std::string buffer;
    while (end > minimum) {
        uint64_t start = end - minimum > CodexRolloutFile::searchWindow ? end - CodexRolloutFile::searchWindow : minimum;
        auto bytes = file.read(start, static_cast<size_t>(end - start));
        if (!bytes || bytes->size() != end - start) return minimum;
        auto newline = bytes->rfind('\n');
        if (newline != std::string::npos) return start + newline + 1;
        end = start;
    }
    return minimum;
}

}  // namespace

std::optional<CodexRolloutFile::Identity> CodexRolloutFile::identity(const std::filesystem::path& path) {
    auto revision = FileRevision::read(path, true);
    if (!revision) return std::nullopt;
    return Identity{revision->inode, static_cast<uint64_t>(std::max<int64_t>(0, revision->size))};
}

std::optional<std::string> CodexRolloutFile::readFirstLine(const std::filesystem::path& path, size_t maxLineBytes) {
    auto file = openFile(path);
    if (!file) return std::nullopt;
    std::string gathered;
    std::vector<char> chunk(firstLineChunk);
    uint64_t offset = 0;
    while (true) {
        auto count = file->readInto(offset, chunk.data(), chunk.size());
        if (!count || *count == 0) return std::nullopt;
        std::string_view piece(chunk.data(), *count);
        auto newline = piece.find('\n');
        if (newline != std::string_view::npos) {
            gathered.append(piece.substr(0, newline));
            return gathered;
        }
        gathered.append(piece);
        offset += *count;
        if (gathered.size() > maxLineBytes) return std::nullopt;
    }
}

uint64_t CodexRolloutFile::resumeOffset(const std::filesystem::path& path, uint64_t size, uint64_t minimum) {
    if (minimum >= size) return minimum;
    auto file = openFile(path);
    if (!file) return minimum;
    uint64_t end = size;
    while (true) {
        uint64_t start = end > searchWindow && minimum < end - searchWindow ? end - searchWindow : minimum;
        uint64_t stop = std::min<uint64_t>(end + longestMarker, size);
        auto bytes = file->read(start, static_cast<size_t>(stop - start));
        if (!bytes) return minimum;
        std::string_view window(*bytes);
        std::optional<size_t> found;
        for (auto marker : turnMarkers) {
            auto at = window.rfind(marker);
            if (at != std::string_view::npos && (!found || at > *found)) found = at;
        }
        if (found) {
            auto newline = *found == 0 ? std::string_view::npos : window.rfind('\n', *found - 1);
            if (newline != std::string_view::npos) return start + newline + 1;
            return lineStart(*file, start, minimum);
        }
        if (start > minimum) {
            end = start;
            continue;
        }
        return minimum;
    }
}

bool CodexRolloutFile::readAppended(const std::filesystem::path& path, CodexRolloutTail& tail, uint64_t size,
                                    size_t maxLineBytes, const std::function<void(std::string_view)>& line) {
    auto file = openFile(path);
    if (!file) return false;
    uint64_t limit = std::min<uint64_t>(tail.offset + readWindow, size);
    std::vector<char> buffer;
    bool failed = false;
    while (tail.offset < limit) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(limit - tail.offset, readChunk));
        buffer.resize(want);
        auto count = file->readInto(tail.offset, buffer.data(), want);
        if (!count || *count == 0) {
            failed = true;
            break;
        }
        tail.offset += *count;
        std::string_view bytes(buffer.data(), *count);
        size_t from = 0;
        while (true) {
            auto newline = bytes.find('\n', from);
            if (newline == std::string_view::npos) break;
            std::string_view piece = bytes.substr(from, newline - from);
            from = newline + 1;
            if (tail.skippingLine) {
                tail.skippingLine = false;
                tail.partial.clear();
            } else if (!tail.partial.empty()) {
                tail.partial.append(piece);
                std::string whole = std::move(tail.partial);
                tail.partial.clear();
                line(whole);
            } else {
                line(piece);
            }
        }
        if (from < bytes.size() && !tail.skippingLine) {
            tail.partial.append(bytes.substr(from));
            if (tail.partial.size() > maxLineBytes) {
                tail.partial.clear();
                tail.partial.shrink_to_fit();
                tail.skippingLine = true;
            }
        }
    }
    return !failed && tail.offset < size;
}

}  // namespace vazadar
