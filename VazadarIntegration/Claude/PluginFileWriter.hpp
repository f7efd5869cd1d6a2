#pragma once
// Writes the generated plugin files under the marketplace root, rewriting a file only when its
// bytes change, and compares what is on disk with what a new generation would write.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "VazadarIntegration/Claude/PluginFile.hpp"

namespace vazadar::PluginFileWriter {

// Stops at the first failure: "Could not write <target path>: <description>".
std::expected<void, std::string> write(const std::vector<PluginFile>& files, const std::filesystem::path& folder);
// Every file but the two version-carrying manifests equals the file on disk (modes not compared).
bool upToDate(const std::vector<PluginFile>& files, const std::filesystem::path& folder);

}  // namespace vazadar::PluginFileWriter
