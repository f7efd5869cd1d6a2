#pragma once
// Where the file host takes every status by path, so tests can report what a real file
// system here cannot (a dataless file, a failing call).
#include <cstdint>
#include <string>

#include "VazadarServiceHost/Files/FileStat.hpp"

namespace vazadar {

struct StatOutcome {
    enum class Kind { stat, failed, missing };
    Kind kind = Kind::missing;
    RawStat status;
    int32_t errnoValue = 0;

    static StatOutcome of(RawStat status) { return {Kind::stat, status, 0}; }
    static StatOutcome failed(int32_t errnoValue) { return {Kind::failed, {}, errnoValue}; }
    static StatOutcome missing() { return {}; }
};

struct PathOutcome {
    enum class Kind { resolved, failed, missing };
    Kind kind = Kind::missing;
    std::string path;
    int32_t errnoValue = 0;

    static PathOutcome resolved(std::string path) { return {Kind::resolved, std::move(path), 0}; }
    static PathOutcome failed(int32_t errnoValue) { return {Kind::failed, {}, errnoValue}; }
    static PathOutcome missing() { return {}; }
};

class StatSourcing {
public:
    virtual ~StatSourcing() = default;
    // The path itself; a final link is not followed.
    virtual StatOutcome lstat(const std::string& path) = 0;
    // What the path leads to, links followed.
    virtual StatOutcome stat(const std::string& path) = 0;
    // The absolute path with every link, "." and ".." resolved.
    virtual PathOutcome realpath(const std::string& path) = 0;
};

}  // namespace vazadar
