#include "VazadarServiceHost/Spawn/BoundedOutput.hpp"

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Files/BoundedFileRead.hpp"

namespace vazadar {

BoundedOutput BoundedOutput::read(const std::filesystem::path& file, int64_t limitBytes) {
    if (limitBytes < 1) return {};
    auto prefix = readFilePrefix(file, static_cast<size_t>(limitBytes));
    if (!prefix) return {};
    if (!unicode::isValidUTF8(prefix->bytes)) return {"", prefix->truncated};
    return {std::move(prefix->bytes), prefix->truncated};
}

}  // namespace vazadar
