#pragma once
// The keypad renderer's narrower capabilities beside rendering pages: performance samples,
// hub motion, typeface, orb frames, rasters, exports.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Pad/KeyImage.hpp"
#include "VazadarContracts/Device/KeypadRendering.hpp"
#include "VazadarContracts/Pad/PadLayout.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"

namespace vazadar {

// An unencoded key (or panel) raster: R, G, B, A bytes, rows top to bottom.
struct KeyExportImage {
    int64_t index = 0;
    int64_t scale = 1;
    int64_t width = 0;
    int64_t height = 0;
    int64_t bytesPerRow = 0;
    std::vector<uint8_t> rgba;
    bool operator==(const KeyExportImage&) const = default;
};

inline void hashInto(Hasher& h, const KeyExportImage& v) {
    h.combineAll(v.index, v.scale, v.width, v.height, v.bytesPerRow);
    h.combineWord(v.rgba.size());
    h.combineBytes(v.rgba.data(), v.rgba.size());
}

class KeypadPerformanceSampling {
public:
    virtual ~KeypadPerformanceSampling() = default;
    virtual uint64_t encodeCPUNanoseconds() const = 0;
    virtual std::map<std::string, double> stageTimes() const = 0;
    virtual std::map<std::string, uint64_t> cacheCounters() const = 0;
};

class KeypadHubMotion {
public:
    virtual ~KeypadHubMotion() = default;
    virtual bool hubReduceMotion() const = 0;
    virtual void setHubReduceMotion(bool value) = 0;
    virtual bool legacyHubLayout() const = 0;
    virtual void setLegacyHubLayout(bool value) = 0;
};

class KeypadTypefaceSwitching {
public:
    virtual ~KeypadTypefaceSwitching() = default;
    virtual std::optional<TypefacePreset> keypadTypeface() const = 0;
    virtual void setKeypadTypeface(std::optional<TypefacePreset> preset) = 0;
};

class KeypadOrbFrameSharing {
public:
    virtual ~KeypadOrbFrameSharing() = default;
    virtual bool orbFramesWanted() const = 0;
    virtual void setOrbFramesWanted(bool value) = 0;
    virtual std::optional<KeyExportImage> orbFrame(int64_t column) const = 0;
};

class KeypadRasterRendering {
public:
    virtual ~KeypadRasterRendering() = default;
    virtual std::vector<int64_t> renderRaster(const PadLayout& layout, const std::optional<DemoLoopClock>& clock,
                                              double time) = 0;
    virtual std::optional<KeyExportImage> rasterImage(int64_t index) const = 0;
};

class KeypadExportRendering {
public:
    virtual ~KeypadExportRendering() = default;
    static constexpr int64_t minExportScale = 1;
    static constexpr int64_t maxExportScale = 11;
    virtual std::vector<KeyExportImage> exportKeys(const PadLayout& layout, int64_t scale, double time) = 0;
    virtual std::vector<KeyExportImage> exportKeys(const PadLayout& layout, int64_t scale,
                                                   const std::optional<DemoLoopClock>& clock, double time) = 0;
    virtual std::vector<KeyExportImage> exportKeys(const PadLayout& layout, int64_t scale,
                                                   const std::optional<DemoLoopClock>& clock,
                                                   std::optional<double> ageTime, double time) = 0;
    virtual std::optional<KeyExportImage> exportKey(const SessionSnapshot& session, double time) = 0;
    virtual KeyExportImage exportPanel(const PadLayout& layout, int64_t scale, double time) = 0;
    virtual KeyExportImage exportPanel(const PadLayout& layout, int64_t scale, const std::optional<DemoLoopClock>& clock,
                                       double time) = 0;
};

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::KeyExportImage);
