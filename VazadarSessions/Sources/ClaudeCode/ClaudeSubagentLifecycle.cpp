#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentLifecycle.hpp"

#include <algorithm>
#include <cstring>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeFileAccess.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeStrings.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeFolders.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeJSON.hpp"

namespace vazadar {

namespace {

using Evidence = ClaudeSubagentLifecycle::Evidence;

// {session}/subagents/workflows/{run} when every folder on the way is a directory and the
// names are safe.
std::optional<std::filesystem::path> runFolder(std::optional<std::string_view> agentID, std::string_view runID,
                                               const std::filesystem::path& sessionDirectory) {
    if (agentID && !isSafePathComponent(*agentID)) return std::nullopt;
    if (!isSafePathComponent(runID)) return std::nullopt;
    if (!isDirectory(sessionDirectory)) return std::nullopt;
    auto subagents = sessionDirectory / "subagents";
    if (!isDirectory(subagents)) return std::nullopt;
    auto workflows = subagents / "workflows";
    if (!isDirectory(workflows)) return std::nullopt;
    auto run = workflows / std::string(runID);
    if (!isDirectory(run)) return std::nullopt;
    return run;
}

// Exactly `count` bytes at `offset`; a short or failed read gives absent.
std::optional<std::string> readExactly(const ReadHandle& handle, uint64_t offset, size_t count) {
    if (count == 0) return std::string();
    auto data = handle.read(offset, count);
    if (!data || data->size() != count) return std::nullopt;
    return data;
}

bool bytesEndingAtMatch(const ReadHandle& handle, uint64_t end, const std::string& expected) {
    if (expected.empty()) return true;
    if (end < expected.size()) return false;
    auto data = readExactly(handle, end - expected.size(), expected.size());
    return data && *data == expected;
}

bool leadingBytesMatch(const ReadHandle& handle, const std::string& expected) {
    if (expected.empty()) return true;
    auto data = readExactly(handle, 0, expected.size());
    return data && *data == expected;
}

std::string pathKey(const std::filesystem::path& path) { return path.native(); }

}  // namespace

void ClaudeSubagentLifecycle::StartFloor::captureBytes(const ReadHandle& handle) {
    size_t leadingCount = static_cast<size_t>(std::min<uint64_t>(offset, leadingBytes));
    size_t boundaryCount = static_cast<size_t>(std::min<uint64_t>(offset, trailingBytes));
    leading = readExactly(handle, 0, leadingCount).value_or(std::string());
    boundary = readExactly(handle, offset - boundaryCount, boundaryCount).value_or(std::string());
}

ClaudeSubagentLifecycle::Journal ClaudeSubagentLifecycle::freshJournal(uint64_t inode, Date modified) {
    Journal journal;
    journal.inode = inode;
    journal.modified = modified;
    return journal;
}

size_t ClaudeSubagentLifecycle::startFloorCount(const std::filesystem::path& journal) const {
    auto it = startFloors_.find(pathKey(journal));
    return it == startFloors_.end() ? 0 : it->second.size();
}

std::optional<uint64_t> ClaudeSubagentLifecycle::journalOffset(const std::filesystem::path& journal) const {
    auto it = journals_.find(pathKey(journal));
    if (it == journals_.end()) return std::nullopt;
    return it->second.offset;
}

void ClaudeSubagentLifecycle::recordStartFloor(std::string_view agentID, std::string_view runID,
                                               const std::filesystem::path& sessionDirectory) {
    auto run = runFolder(agentID, runID, sessionDirectory);
    if (!run) return;
    auto journalURL = *run / "journal.jsonl";

    StartFloor floor;
    if (auto attributes = regularFileAttributes(journalURL)) {
        floor.inode = attributes->fileNumber;
        floor.offset = attributes->size;
    }
    if (auto handle = openRegularFileForReading(journalURL)) floor.captureBytes(*handle);

    auto& floors = startFloors_[pathKey(journalURL)];
    const std::string id = claudestrings::canonicalKey(agentID);
    if (!floors.contains(id) && floors.size() >= maximumAgentsPerJournal) {
        // Bounded like the journal's states: the floor of the earliest start makes room.
        auto oldest = std::min_element(floors.begin(), floors.end(),
                                       [](const auto& a, const auto& b) { return a.second.offset < b.second.offset; });
        floors.erase(oldest);
    }
    floors[id] = std::move(floor);
}

void ClaudeSubagentLifecycle::rebaseFloors(const std::string& key, const ReadHandle& handle, uint64_t size, uint64_t fileNumber) {
    auto it = startFloors_.find(key);
    if (it == startFloors_.end()) return;
    for (auto& [id, floor] : it->second) {
        bool keep = size >= floor.offset && leadingBytesMatch(handle, floor.leading) && bytesEndingAtMatch(handle, floor.offset, floor.boundary);
        if (!keep) {
            floor.offset = size;
            floor.leading.clear();
            floor.boundary.clear();
            if (size > 0) floor.captureBytes(handle);
        }
        floor.inode = fileNumber;
    }
}

void ClaudeSubagentLifecycle::applyLine(Journal& journal, std::string_view line, uint64_t position) {
    // Only lines holding a quoted record type are decoded.
    if (!claudejson::containsBytes(line, "\"started\"") && !claudejson::containsBytes(line, "\"result\"")) return;
    auto json = claudejson::decode(line);
    if (!json || !json->is_object()) return;
    const std::string* agentIDValue = claudejson::stringMember(*json, "agentId");
    if (!agentIDValue || !isSafePathComponent(*agentIDValue)) return;
    const std::string key = claudestrings::canonicalKey(*agentIDValue);
    const std::string* agentID = &key;
    if (!journal.states.empty() && !journal.states.contains(*agentID) && journal.states.size() > maximumAgentsPerJournal - 1) return;
    const std::string* type = claudejson::stringMember(*json, "type");
    if (!type) return;
    if (*type == "result") {
        journal.states[*agentID] = Evidence::completed;
        journal.positions[*agentID] = position;
    } else if (*type == "started") {
        auto it = journal.states.find(*agentID);
        if (it != journal.states.end() && it->second == Evidence::completed) journal.restarted.insert(*agentID);
        journal.states[*agentID] = Evidence::running;
        journal.positions[*agentID] = position;
    }
}

void ClaudeSubagentLifecycle::feed(Journal& journal, const char* bytes, size_t count, uint64_t startOffset) {
    size_t i = 0;
    while (i < count) {
        const char* feedAt = static_cast<const char*>(std::memchr(bytes + i, '\n', count - i));
        size_t segmentEnd = feedAt ? static_cast<size_t>(feedAt - bytes) : count;
        size_t segment = segmentEnd - i;
        if (segment > 0 && !journal.skippingLine) {
            size_t room = journal.pending.size() >= maximumLineBytes ? 0 : maximumLineBytes - journal.pending.size();
            if (segment <= room) {
                journal.pending.append(bytes + i, segment);
            } else {
                journal.pending.clear();
                journal.pending.shrink_to_fit();
                journal.skippingLine = true;
            }
        }
        if (!feedAt) break;
        if (!journal.skippingLine) applyLine(journal, journal.pending, startOffset + segmentEnd + 1);
        journal.pending.clear();
        journal.skippingLine = false;
        i = segmentEnd + 1;
    }
}

Evidence ClaudeSubagentLifecycle::readJournal(const std::filesystem::path& journalURL, std::string_view agentID, bool force) {
    auto attributes = regularFileAttributes(journalURL);
    if (!attributes) return Evidence::unknown;
    auto handle = openRegularFileForReading(journalURL);
    if (!handle) return Evidence::unknown;

    const uint64_t fileNumber = attributes->fileNumber;
    const uint64_t size = attributes->size;
    const Date modified = attributes->modificationDate;
    const std::string key = pathKey(journalURL);

    auto stored = journals_.find(key);
    Journal state = stored != journals_.end() ? stored->second : freshJournal(fileNumber, modified);

    bool reset = fileNumber != state.inode || size < state.size || (size == state.size && modified != state.modified);
    if (!reset && modified != state.modified) {
        reset = (!state.checkpoint.empty() && !bytesEndingAtMatch(*handle, state.offset, state.checkpoint)) ||
                (!state.leadingCheckpoint.empty() && !leadingBytesMatch(*handle, state.leadingCheckpoint));
    }
    if (reset) {
        state = freshJournal(fileNumber, modified);
        rebaseFloors(key, *handle, size, fileNumber);
    }

    const bool changed = size != state.size || modified != state.modified;
    state.size = size;
    state.modified = modified;

    if (size > state.offset) {
        const Date current = now();
        if (!force && !changed && state.lastRead) {
            double elapsed = current.timeIntervalSince(*state.lastRead);
            if (elapsed >= 0 && elapsed < unforcedReadPause) return Evidence::running;
        }
        state.lastRead = current;
        const size_t count = static_cast<size_t>(std::min<uint64_t>(size - state.offset, maximumChunkBytes));
        auto data = handle->read(state.offset, count);
        if (!data) return Evidence::unknown;
        feed(state, data->data(), data->size(), state.offset);
        state.offset += data->size();
    }

    if (state.offset > 0) {
        if (state.leadingCheckpoint.empty()) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(state.offset, leadingBytes));
            if (auto bytes = readExactly(*handle, 0, n)) state.leadingCheckpoint = std::move(*bytes);
        }
        size_t n = static_cast<size_t>(std::min<uint64_t>(state.offset, trailingBytes));
        if (auto bytes = readExactly(*handle, state.offset - n, n)) state.checkpoint = std::move(*bytes);
    }
    handle->close();

    const bool backlog = state.offset < size;
    Evidence answer = Evidence::unknown;
    if (!backlog) {
        const std::string id = claudestrings::canonicalKey(agentID);
        bool beforeFloor = false;
        if (auto floors = startFloors_.find(key); floors != startFloors_.end()) {
            if (auto floor = floors->second.find(id); floor != floors->second.end() && floor->second.inode == fileNumber) {
                auto position = state.positions.find(id);
                beforeFloor = position == state.positions.end() || position->second <= floor->second.offset;
            }
        }
        if (!beforeFloor) {
            if (auto s = state.states.find(id); s != state.states.end()) answer = s->second;
        }
    } else {
        answer = Evidence::running;
    }
    journals_[key] = std::move(state);
    return answer;
}

Evidence ClaudeSubagentLifecycle::workflowEvidence(std::string_view agentID, std::string_view runID,
                                                   const std::filesystem::path& sessionDirectory, std::optional<Date> notBefore) {
    auto run = runFolder(agentID, runID, sessionDirectory);
    if (!run) return Evidence::unknown;
    auto journalURL = *run / "journal.jsonl";
    Evidence journal = readJournal(journalURL, agentID, false);
    if (journal == Evidence::completed) return Evidence::completed;

    auto transcriptURL = *run / ("agent-" + std::string(agentID) + ".jsonl");
    Evidence transcript = ClaudeTranscript::transcriptEvidence(transcriptURL, std::string(agentID), false);
    if (transcript != Evidence::completed)
        return journal == Evidence::running || transcript == Evidence::running ? Evidence::running : Evidence::unknown;

    auto dateOf = [](const std::filesystem::path& p) {
        auto a = regularFileAttributes(p);
        return a ? a->modificationDate : Date::distantPast();
    };
    const Date transcriptDate = dateOf(transcriptURL);
    const Date journalDate = dateOf(journalURL);
    if (notBefore && transcriptDate < *notBefore) return journal == Evidence::running ? Evidence::running : Evidence::unknown;
    auto state = journals_.find(pathKey(journalURL));
    if (state == journals_.end()) return Evidence::completed;
    if (journal == Evidence::running && state->second.restarted.contains(claudestrings::canonicalKey(agentID)))
        return transcriptDate > journalDate ? Evidence::completed : Evidence::running;
    return Evidence::completed;
}

std::vector<std::string> ClaudeSubagentLifecycle::runningAgentIDs(std::string_view runID, const std::filesystem::path& sessionDirectory) {
    auto run = runFolder(std::nullopt, runID, sessionDirectory);
    if (!run) return {};
    auto journalURL = *run / "journal.jsonl";
    const std::string key = pathKey(journalURL);
    while (true) {
        auto before = journals_.find(key);
        std::optional<uint64_t> previousOffset;
        if (before != journals_.end()) previousOffset = before->second.offset;
        readJournal(journalURL, "", true);
        auto after = journals_.find(key);
        if (after == journals_.end()) return {};
        const Journal& state = after->second;
        if (state.offset == state.size) {
            std::vector<std::string> ids;
            for (const auto& [id, evidence] : state.states)
                if (evidence == Evidence::running) ids.push_back(id);
            claudestrings::sortCanonically(ids);
            return ids;
        }
        if (previousOffset && state.offset == *previousOffset) return {};
    }
}

void ClaudeSubagentLifecycle::prune(const std::vector<std::filesystem::path>& keepingUnder) {
    std::vector<std::string> prefixes;
    prefixes.reserve(keepingUnder.size());
    for (const auto& folder : keepingUnder) {
        std::string p = folder.native();
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        prefixes.push_back(p + "/");
    }
    auto kept = [&prefixes](const std::string& path) {
        return std::any_of(prefixes.begin(), prefixes.end(), [&path](const std::string& prefix) { return path.starts_with(prefix); });
    };
    std::erase_if(journals_, [&](const auto& entry) { return !kept(entry.first); });
    std::erase_if(startFloors_, [&](const auto& entry) { return !kept(entry.first); });
}

std::optional<std::string> claudeWorkflowRunID(std::string_view agentID, const std::filesystem::path& sessionDirectory) {
    if (!isSafePathComponent(agentID)) return std::nullopt;
    if (!isDirectory(sessionDirectory)) return std::nullopt;
    auto workflows = sessionDirectory / "subagents" / "workflows";
    if (!isDirectory(sessionDirectory / "subagents") || !isDirectory(workflows)) return std::nullopt;
    auto names = directoryEntryNames(workflows);
    claudestrings::sortCanonically(names);
    const std::string file = "agent-" + std::string(agentID) + ".jsonl";
    for (const auto& name : names) {
        if (!isSafePathComponent(name)) continue;
        auto run = workflows / name;
        if (isDirectory(run) && regularFileAttributes(run / file)) return name;
    }
    return std::nullopt;
}

}  // namespace vazadar
