#pragma once
// One report of how a run ended, kept with the telemetry days until an upload carries it.
// Only the application's own images carry addresses; other images are named by file name
// or "other".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

struct ExitRecord {
    struct App {
        std::string ver;
        // Only a build number of 1 to 8 decimal digits.
        std::optional<std::string> build;
        std::optional<std::string> ed;
        bool operator==(const App&) const = default;
    };
    struct Image {
        // Upper-case 8-4-4-4-12.
        std::string id;
        std::string name;
        std::optional<uint64_t> load;
        bool operator==(const Image&) const = default;
    };
    // A frame in an own image has `i` and `o`; every other frame only `lib`.
    struct Frame {
        std::optional<int64_t> i;
        std::optional<uint64_t> o;
        std::optional<std::string> lib;
        bool operator==(const Frame&) const = default;
    };

    // 16 lower-case hex digits.
    std::string id;
    // The telemetry day key.
    std::string day;
    // "crash", "signal", "system" or "unknown".
    std::string reason;
    std::optional<std::string> signal;
    std::optional<std::string> kind;
    App app;
    std::optional<std::string> os;
    std::optional<int64_t> dbg;
    std::optional<int64_t> sig;
    std::optional<std::string> src;
    std::optional<std::vector<Image>> images;
    // Innermost first.
    std::optional<std::vector<Frame>> frames;

    bool operator==(const ExitRecord&) const = default;

    // A new record id: a random value from 1 to 2^64 - 1 as 16 lower-case hex digits.
    static std::string makeID();
};

// Absent optionals are left out; unknown keys are ignored on reading.
JSON toJSON(const ExitRecord& record);
JSON toJSON(const ExitRecord::App& app);
JSON toJSON(const ExitRecord::Image& image);
JSON toJSON(const ExitRecord::Frame& frame);
DecodeResult<ExitRecord> fromJSON(const JSONIn& in, JSONTag<ExitRecord>);
DecodeResult<ExitRecord::App> fromJSON(const JSONIn& in, JSONTag<ExitRecord::App>);
DecodeResult<ExitRecord::Image> fromJSON(const JSONIn& in, JSONTag<ExitRecord::Image>);
DecodeResult<ExitRecord::Frame> fromJSON(const JSONIn& in, JSONTag<ExitRecord::Frame>);

}  // namespace vazadar
