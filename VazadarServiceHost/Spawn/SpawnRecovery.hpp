#pragma once
// The ledger of provider processes launched and not yet finished with: one JSON file per
// attempt, so runs left behind by a crashed helper are found and ended at the next start.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "VazadarServiceHost/Spawn/SpawnRecord.hpp"

namespace vazadar {

struct SpawnRecoveryError {
    enum class Kind {
        invalidFileName = 514,  // a record that breaks the validity rule, on writing
        corruptFile = 259,      // the same, on reading
        fileSystem,
        decoding,
    };
    Kind kind = Kind::fileSystem;
    std::string detail;

    bool operator==(const SpawnRecoveryError&) const = default;
    std::string description() const;
};

class SpawnRecovery {
public:
    struct Entry {
        std::string attemptId;
        SpawnRecord record;

        bool operator==(const Entry&) const = default;
    };

    // The handler's verdict on one entry left behind.
    enum class Verdict { keep, done };
    using Handler = std::function<Verdict(const std::string& attemptId, const SpawnRecord& record)>;

    explicit SpawnRecovery(std::filesystem::path directory) : directory_(std::move(directory)) {}

    const std::filesystem::path& directory() const { return directory_; }
    // <folder>/<lowercase hex of the id's bytes>.json
    std::filesystem::path entryPath(const std::string& attemptId) const;

    // pid above 1, leading its own group, with a start time.
    static bool isValid(const SpawnRecord& record);

    std::expected<void, SpawnRecoveryError> record(const std::string& attemptId, const SpawnRecord& record) const;
    std::expected<void, SpawnRecoveryError> remove(const std::string& attemptId) const;
    // Hands every entry to the handler and deletes those it is done with. An entry that cannot
    // be read or decoded, or breaks the validity rule, is renamed "<name>.corrupt" (out of later
    // walks) and reported through `corrupt`; the walk goes on. A listing or deletion failure stops it.
    std::expected<void, SpawnRecoveryError> reconcile(const Handler& handler,
                                                      const std::function<void(const std::filesystem::path&, const SpawnRecoveryError&)>&
                                                          corrupt = {}) const;

private:
    std::filesystem::path directory_;
};

}  // namespace vazadar
