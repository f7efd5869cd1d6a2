#include "VazadarRender/RenderEnvironment.hpp"

#include <cstdlib>
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/System/AppLogSink.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

bool profileStagesFromEnvironment() {
    const char* value = std::getenv("VAZADAR_PERF_STAGES");
    return value != nullptr && std::string_view(value) == "1";
}

uint32_t fourCharCode(std::string_view tag) {
    uint32_t value = 0;
    for (unsigned char byte : tag) value = (value << 8) + byte;
    return value;
}

std::vector<std::string_view> splitOnWhitespace(std::string_view text) {
    std::vector<std::string_view> words;
    size_t wordStart = std::string_view::npos;
    size_t offset = 0;
    for (std::string_view cluster : unicode::graphemeClusters(text)) {
        offset = static_cast<size_t>(cluster.data() - text.data());
        bool separator = cluster == " " || cluster == "\n" || cluster == "\t" || cluster == "\r" || cluster == "\r\n";
        if (separator) {
            if (wordStart != std::string_view::npos) words.push_back(text.substr(wordStart, offset - wordStart));
            wordStart = std::string_view::npos;
        } else if (wordStart == std::string_view::npos) {
            wordStart = offset;
        }
    }
    if (wordStart != std::string_view::npos) words.push_back(text.substr(wordStart));
    return words;
}

std::string collapseWhitespace(std::string_view text) {
    std::string out;
    for (std::string_view word : splitOnWhitespace(text)) {
        if (!out.empty()) out.push_back(' ');
        out.append(word);
    }
    return out;
}

void renderLog(RenderLogLevel level, std::string_view message) {
    static const std::string subsystem = std::string(kApplicationIdentifierPrefix) + ".app";
    std::string line = level == RenderLogLevel::error ? "error: " : "";
    line.append(message);
    writeSystemLog(subsystem, "render", line);
}

}  // namespace vazadar
