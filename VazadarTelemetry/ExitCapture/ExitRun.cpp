#include "VazadarTelemetry/ExitCapture/ExitRun.hpp"

#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

JSON toJSON(const ExitRun::LoadedImage& image) {
    return JSONObjectOut()
        .put("id", image.id)
        .put("name", image.name)
        .put("load", image.load)
        .put("size", image.size)
        .put("own", image.own)
        .take();
}

JSON toJSON(const ExitRun& run) {
    return JSONObjectOut()
        .put("marker", run.marker)
        .put("ver", run.ver)
        .putIfPresent("build", run.build)
        .put("ed", run.ed)
        .put("os", run.os)
        .put("images", run.images)
        .take();
}

DecodeResult<ExitRun::LoadedImage> fromJSON(const JSONIn& in, JSONTag<ExitRun::LoadedImage>) {
    ExitRun::LoadedImage image;
    VAZADAR_TRY_DECODE(image.id, in.decode<std::string>("id"));
    VAZADAR_TRY_DECODE(image.name, in.decode<std::string>("name"));
    VAZADAR_TRY_DECODE(image.load, in.decode<uint64_t>("load"));
    VAZADAR_TRY_DECODE(image.size, in.decode<uint64_t>("size"));
    VAZADAR_TRY_DECODE(image.own, in.decode<bool>("own"));
    return image;
}

DecodeResult<ExitRun> fromJSON(const JSONIn& in, JSONTag<ExitRun>) {
    ExitRun run;
    VAZADAR_TRY_DECODE(run.marker, in.decode<std::string>("marker"));
    VAZADAR_TRY_DECODE(run.ver, in.decode<std::string>("ver"));
    VAZADAR_TRY_DECODE(run.build, in.decodeIfPresent<std::string>("build"));
    VAZADAR_TRY_DECODE(run.ed, in.decode<std::string>("ed"));
    VAZADAR_TRY_DECODE(run.os, in.decode<std::string>("os"));
    VAZADAR_TRY_DECODE(run.images, in.decode<std::vector<ExitRun::LoadedImage>>("images"));
    return run;
}

}  // namespace vazadar
