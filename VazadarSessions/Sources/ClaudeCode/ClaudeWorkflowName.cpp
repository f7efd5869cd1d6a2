#include "VazadarSessions/Sources/ClaudeCode/ClaudeWorkflowName.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>
#include <memory>
#include <system_error>
#include <unicode/uchar.h>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeJSON.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentMeta.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

constexpr std::string_view runIDPrefix = "Run ID: ";
constexpr std::string_view scriptFilePrefix = "Script file: ";
constexpr uint32_t metaNameMatchLimit = 10'000'000;

// The workflow meta-name expression, compiled once and only read afterwards.
class MetaNameExpression {
public:
    MetaNameExpression() {
        static constexpr std::string_view pattern =
            R"(export\s+const\s+meta\s*=\s*\{[\s\S]{0,8192}?\bname\s*:\s*(['"])(.*?)\1)";
        pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
        // "." stops at every line break, as in the common dialect.
        if (context) pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | PCRE2_UCP, &error, &offset,
                              context);
        if (context) pcre2_compile_context_free(context);
        matchContext_ = pcre2_match_context_create(nullptr);
        if (matchContext_) {
            pcre2_set_match_limit(matchContext_, metaNameMatchLimit);
            pcre2_set_depth_limit(matchContext_, metaNameMatchLimit);
        }
    }
    ~MetaNameExpression() {
        if (matchContext_) pcre2_match_context_free(matchContext_);
        if (code_) pcre2_code_free(code_);
    }
    MetaNameExpression(const MetaNameExpression&) = delete;
    MetaNameExpression& operator=(const MetaNameExpression&) = delete;

    // Group 2 of the first match; absent when there is none or the engine gives up.
    std::optional<std::string> firstName(std::string_view text) const {
        if (!code_ || !matchContext_) return std::nullopt;
        std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(pcre2_match_data_create_from_pattern(code_, nullptr),
                                                                                 &pcre2_match_data_free);
        if (!data) return std::nullopt;
        int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data.get(), matchContext_);
        if (rc < 3) return std::nullopt;
        PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        if (ovector[4] == PCRE2_UNSET || ovector[5] < ovector[4]) return std::nullopt;
        return std::string(text.substr(ovector[4], ovector[5] - ovector[4]));
    }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_context* matchContext_ = nullptr;
};

const MetaNameExpression& metaNameExpression() {
    static const MetaNameExpression expression;
    return expression;
}

bool isLineBreak(char32_t c) { return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool isBlank(char32_t c) { return c == U'\t' || unicode::generalCategory(c) == U_SPACE_SEPARATOR; }

// Non-empty lines split at every line break character.
std::vector<std::u32string> textLines(std::string_view text) {
    std::vector<std::u32string> lines;
    std::u32string current;
    for (char32_t c : unicode::decodeUTF8(text)) {
        if (isLineBreak(c)) {
            if (!current.empty()) lines.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

std::u32string trimBlanks(const std::u32string& line) {
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && isBlank(line[begin])) ++begin;
    while (end > begin && isBlank(line[end - 1])) --end;
    return line.substr(begin, end - begin);
}

bool isUnder(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto rel = path.lexically_relative(root);
    if (rel.empty()) return false;
    auto first = *rel.begin();
    return first != ".." && first != ".";
}

bool isUnderSystemFolder(const std::filesystem::path& path) {
    for (const char* system : {"/proc", "/sys", "/dev"})
        if (path == system || isUnder(path, system)) return true;
    return false;
}

std::optional<std::filesystem::path> configFolderOf(const std::filesystem::path& sessionDirectory) {
    // {config}/projects/{project}/{session}
    auto projects = sessionDirectory.lexically_normal().parent_path().parent_path();
    if (projects.filename() != "projects") return std::nullopt;
    return projects.parent_path();
}

std::optional<ReadHandle> openScript(const std::filesystem::path& script, const std::vector<std::filesystem::path>& roots) {
    for (const auto& given : roots) {
        if (!given.is_absolute()) continue;
        auto root = given.lexically_normal();
        if (!isUnder(script, root)) continue;
        std::error_code error;
        auto resolved = std::filesystem::canonical(root, error);
        if (error || isUnderSystemFolder(resolved)) continue;
        auto folder = openFolder(root, true);
        if (!folder) continue;
        if (auto file = RegularFile::openBeneath(folder->get(), script.lexically_relative(root))) return ReadHandle(std::move(*file));
    }
    return std::nullopt;
}

std::optional<std::string> toolResultText(const JSON& block) {
    const JSON* content = member(block, "content");
    if (!content) return std::nullopt;
    if (content->is_string()) return content->get<std::string>();
    if (!content->is_array()) return std::nullopt;
    std::string joined;
    bool first = true;
    for (const JSON& element : *content) {
        const std::string* text = claudejson::stringMember(element, "text");
        if (!text) continue;
        if (!first) joined += '\n';
        joined += *text;
        first = false;
    }
    return joined;
}

bool holdsRunIDLine(std::string_view text, std::string_view runID) {
    std::u32string wanted = unicode::decodeUTF8(std::string(runIDPrefix) + std::string(runID));
    for (const auto& line : textLines(text))
        if (trimBlanks(line) == wanted) return true;
    return false;
}

const std::string* stringAt(const JSON* object, std::string_view key) { return object ? claudejson::stringMember(*object, key) : nullptr; }

}  // namespace

std::optional<std::string> scriptMetaName(std::string_view script) {
    std::string prefix = unicode::sanitizeUTF8(script.substr(0, std::min(script.size(), workflowScriptPrefixBytes)));
    auto name = metaNameExpression().firstName(prefix);
    if (!name || name->empty()) return std::nullopt;
    return sanitizedLabelText(*name);
}

std::optional<std::string> scriptFilePath(std::string_view text) {
    std::u32string prefix = unicode::decodeUTF8(scriptFilePrefix);
    for (const auto& line : textLines(text)) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        return unicode::encodeUTF8(trimBlanks(line.substr(prefix.size())));
    }
    return std::nullopt;
}

std::optional<std::string> workflowNameFromRunFile(std::string_view runID, const std::filesystem::path& sessionDirectory) {
    auto workflows = sessionDirectory / "workflows";
    if (!isDirectory(workflows)) return std::nullopt;
    auto data = readSmallRegularFile(workflows / (std::string(runID) + ".json"), workflowRunFileLimit);
    if (!data) return std::nullopt;
    auto json = claudejson::decode(*data);
    if (!json) return std::nullopt;
    if (const JSON* name = member(*json, "workflowName"))
        if (auto label = sanitizedLabel(*name)) return label;
    if (const std::string* script = claudejson::stringMember(*json, "script")) return scriptMetaName(*script);
    return std::nullopt;
}

std::optional<std::string> workflowNameFromScript(std::string_view path, const std::vector<std::filesystem::path>& allowedRoots) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
    auto script = std::filesystem::path(path).lexically_normal();
    if (isUnderSystemFolder(script)) return std::nullopt;
    auto handle = openScript(script, allowedRoots);
    if (!handle) return std::nullopt;
    auto attributes = handle->attributes();
    if (!attributes || attributes->size > workflowScriptFileLimit) return std::nullopt;
    auto bytes = handle->read(0, workflowScriptPrefixBytes);
    if (!bytes) return std::nullopt;
    return scriptMetaName(unicode::sanitizeUTF8(*bytes));
}

std::optional<uint64_t> ChunkedFileSearch::find(std::string_view pattern, uint64_t from) {
    if (pattern.empty() || from >= size_ || pattern.size() > size_ - from) return std::nullopt;
    const size_t chunk = std::max(chunkBytes_, pattern.size() * 2);
    buffer_.resize(chunk);
    uint64_t position = from;
    while (position < size_ && size_ - position >= pattern.size()) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(chunk, size_ - position));
        auto got = handle_.readInto(position, buffer_.data(), want);
        if (!got || *got < pattern.size()) return std::nullopt;
        if (const void* hit = ::memmem(buffer_.data(), *got, pattern.data(), pattern.size()))
            return position + static_cast<uint64_t>(static_cast<const char*>(hit) - buffer_.data());
        if (*got < want) return std::nullopt;  // the file ended early
        position += *got - (pattern.size() - 1);
    }
    return std::nullopt;
}

std::optional<ChunkedFileSearch::LineRange> ChunkedFileSearch::lineRange(std::string_view pattern, uint64_t from, uint64_t maximumLineBytes) {
    auto match = find(pattern, from);
    if (!match) return std::nullopt;
    const size_t chunk = std::max<size_t>(chunkBytes_, 1);
    buffer_.resize(chunk);

    // Back to the line feed before the match, at most maximumLineBytes + 1 bytes.
    const uint64_t floor = *match > maximumLineBytes + 1 ? *match - maximumLineBytes - 1 : 0;
    uint64_t begin = floor;
    bool found = false;
    for (uint64_t high = *match; high > floor && !found;) {
        uint64_t low = high - std::min<uint64_t>(chunk, high - floor);
        auto got = handle_.readInto(low, buffer_.data(), static_cast<size_t>(high - low));
        if (!got || *got != high - low) return std::nullopt;
        if (const void* feed = ::memrchr(buffer_.data(), '\n', *got)) {
            begin = low + static_cast<uint64_t>(static_cast<const char*>(feed) - buffer_.data()) + 1;
            found = true;
        }
        high = low;
    }

    // Forward to the next line feed, or the end.
    uint64_t end = size_;
    for (uint64_t position = *match; position < size_;) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(chunk, size_ - position));
        auto got = handle_.readInto(position, buffer_.data(), want);
        if (!got) return std::nullopt;
        if (const void* feed = std::memchr(buffer_.data(), '\n', *got)) {
            end = position + static_cast<uint64_t>(static_cast<const char*>(feed) - buffer_.data());
            break;
        }
        if (*got < want) {
            end = position + *got;
            break;
        }
        position += *got;
    }
    return LineRange{begin, end};
}

std::optional<std::string> ChunkedFileSearch::read(uint64_t begin, uint64_t end) const {
    if (end < begin) return std::nullopt;
    auto data = handle_.read(begin, static_cast<size_t>(end - begin));
    if (!data || data->size() != end - begin) return std::nullopt;
    return data;
}

namespace {

// The next record of this "type" on a line holding `pattern` at or after `from`; `from` moves
// past every line looked at.
std::optional<JSON> nextRecord(ChunkedFileSearch& transcript, std::string_view pattern, std::string_view type, uint64_t& from) {
    while (auto range = transcript.lineRange(pattern, from, workflowTranscriptLineLimit)) {
        from = range->end;
        if (range->longerThan(workflowTranscriptLineLimit)) continue;
        auto line = transcript.read(range->begin, range->end);
        if (!line) continue;
        auto json = claudejson::decode(*line);
        if (json && claudejson::stringMemberEquals(*json, "type", type)) return json;
    }
    return std::nullopt;
}

const JSON* messageContent(const JSON& record) {
    const JSON* message = member(record, "message");
    return message ? claudejson::arrayMember(*message, "content") : nullptr;
}

}  // namespace

std::optional<JSON> toolUseInput(std::string_view id, ChunkedFileSearch& transcript) {
    const std::string pattern = "\"" + std::string(id) + "\"";
    uint64_t from = 0;
    while (auto json = nextRecord(transcript, pattern, "assistant", from)) {
        const JSON* content = messageContent(*json);
        if (!content) continue;
        for (const JSON& block : *content) {
            if (!claudejson::stringMemberEquals(block, "type", "tool_use") || !claudejson::stringMemberEquals(block, "id", id)) continue;
            const JSON* input = member(block, "input");
            if (!input) return std::nullopt;
            return *input;
        }
    }
    return std::nullopt;
}

std::optional<std::string> workflowNameFromTranscript(std::string_view runID, const std::filesystem::path& sessionDirectory,
                                                      const std::optional<std::filesystem::path>& workingDirectory) {
    auto transcriptURL = sessionDirectory.parent_path() / (sessionDirectory.filename().string() + ".jsonl");
    auto attributes = regularFileAttributes(transcriptURL);
    if (!attributes || attributes->size > workflowTranscriptLimit) return std::nullopt;
    auto handle = openRegularFileForReading(transcriptURL);
    if (!handle) return std::nullopt;
    auto opened = handle->attributes();
    if (!opened || opened->size > workflowTranscriptLimit) return std::nullopt;
    ChunkedFileSearch transcript(*handle, opened->size);

    const std::string pattern = std::string(runIDPrefix) + std::string(runID);
    const auto configFolder = configFolderOf(sessionDirectory);
    uint64_t from = 0;
    while (auto json = nextRecord(transcript, pattern, "user", from)) {
        const JSON* content = messageContent(*json);
        if (!content) continue;
        const JSON* toolUseResult = member(*json, "toolUseResult");

        std::vector<std::filesystem::path> roots;
        if (workingDirectory) roots.push_back(*workingDirectory);
        else if (const std::string* cwd = claudejson::stringMember(*json, "cwd")) roots.emplace_back(*cwd);
        if (configFolder) roots.push_back(*configFolder);

        for (const JSON& block : *content) {
            if (!claudejson::stringMemberEquals(block, "type", "tool_result")) continue;
            auto text = toolResultText(block);
            if (!text || !holdsRunIDLine(*text, runID)) continue;

            if (toolUseResult)
                if (const JSON* name = member(*toolUseResult, "workflowName"))
                    if (auto label = sanitizedLabel(*name)) return label;

            std::optional<JSON> input;
            if (const std::string* toolUseID = claudejson::stringMember(block, "tool_use_id")) {
                input = toolUseInput(*toolUseID, transcript);
                if (const std::string* script = input ? stringAt(&*input, "script") : nullptr)
                    if (auto name = scriptMetaName(*script)) return name;
            }

            std::vector<std::string> paths;
            if (auto path = scriptFilePath(*text)) paths.push_back(*path);
            if (const std::string* path = stringAt(toolUseResult, "scriptPath")) paths.push_back(*path);
            if (const std::string* path = input ? stringAt(&*input, "scriptPath") : nullptr) paths.push_back(*path);
            for (const auto& path : paths)
                if (auto name = workflowNameFromScript(path, roots)) return name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> claudeWorkflowName(std::string_view runID, const std::filesystem::path& sessionDirectory,
                                              const std::optional<std::filesystem::path>& workingDirectory) {
    if (runID.empty() || runID.front() == '.' || runID.find('/') != std::string_view::npos || runID.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (auto name = workflowNameFromRunFile(runID, sessionDirectory)) return name;
    return workflowNameFromTranscript(runID, sessionDirectory, workingDirectory);
}

}  // namespace vazadar
