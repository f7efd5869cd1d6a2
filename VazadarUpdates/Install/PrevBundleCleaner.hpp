#pragma once
// Removes leftovers of earlier updates beside the install: previous copies named after the
// running tree with ".prev" or ".prev-…" and stages of the replacement holding exactly one tree,
// each only when it carries this application's identifier. Never the running tree.
#include <filesystem>
#include <string>

namespace vazadar {

struct PrevBundleCleaner {
    std::filesystem::path directory;
    std::string runningBundleName;
    std::string bundleID;

    // The one tree a stage holds.
    static constexpr std::string_view stagedBundleName = "Vazadar";

    // One pass; outcomes are logged, nothing is thrown. Any thread.
    void run() const;
};

}  // namespace vazadar
