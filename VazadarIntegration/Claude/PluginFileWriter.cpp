#include "VazadarIntegration/Claude/PluginFileWriter.hpp"

#include <system_error>

#include "VazadarIntegration/Core/IntegrationFiles.hpp"

namespace vazadar::PluginFileWriter {

namespace fs = std::filesystem;

std::expected<void, std::string> write(const std::vector<PluginFile>& files, const fs::path& folder) {
    for (const auto& file : files) {
        const fs::path target = folder / file.path;
        auto failed = [&](const std::string& why) {
            return std::unexpected("Could not write " + target.string() + ": " + why);
        };
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) return failed(ec.message());
        const auto old = IntegrationFiles::read(target);
        if (!old || *old != file.contents) {
            // Private files are created owner-only; the others get the usual mode.
            const unsigned mode = file.isPrivate ? 0600 : file.executable ? 0755 : 0644;
            if (auto written = IntegrationFiles::writeAtomically(target, file.contents, mode); !written) {
                return failed(written.error());
            }
        }
        if (file.isPrivate) {
            if (auto set = IntegrationFiles::setMode(target, 0600); !set) return failed(set.error());
        }
        if (file.executable) {
            if (auto set = IntegrationFiles::setMode(target, 0755); !set) return failed(set.error());
        }
    }
    return {};
}

bool upToDate(const std::vector<PluginFile>& files, const fs::path& folder) {
    for (const auto& file : files) {
        if (file.path == ".claude-plugin/marketplace.json" || file.path == "vazadar/.claude-plugin/plugin.json") continue;
        const auto onDisk = IntegrationFiles::read(folder / file.path);
        if (!onDisk || *onDisk != file.contents) return false;
    }
    return true;
}

}  // namespace vazadar::PluginFileWriter
