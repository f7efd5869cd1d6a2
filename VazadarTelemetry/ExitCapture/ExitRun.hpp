#pragma once
// What a run leaves in exit-run.json so that its end can be read at the next launch: the
// application's identity and the images loaded in it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

struct ExitRun {
    struct LoadedImage {
        // Upper-case 8-4-4-4-12; all zeros when the image has no build id.
        std::string id;
        // The reportable name.
        std::string name;
        // Lowest address of the image in the run.
        uint64_t load = 0;
        // Span of its executable code from `load`.
        uint64_t size = 0;
        // The image belongs to the application.
        bool own = false;
        bool operator==(const LoadedImage&) const = default;
    };

    // Written as is, never compared on reading.
    std::string marker;
    std::string ver;
    // Only a build number of 1 to 8 decimal digits.
    std::optional<std::string> build;
    std::string ed;
    std::string os;
    // In the loader's order.
    std::vector<LoadedImage> images;

    bool operator==(const ExitRun&) const = default;
};

JSON toJSON(const ExitRun& run);
JSON toJSON(const ExitRun::LoadedImage& image);
DecodeResult<ExitRun> fromJSON(const JSONIn& in, JSONTag<ExitRun>);
DecodeResult<ExitRun::LoadedImage> fromJSON(const JSONIn& in, JSONTag<ExitRun::LoadedImage>);

}  // namespace vazadar
