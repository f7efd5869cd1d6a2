#pragma once
// One orb's light at one moment, prepared for a grid: separable profiles, noise planes and
// ramps, evaluated into a linear-light quad buffer.
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarRender/Keys/FieldGrid.hpp"
#include "VazadarRender/Keys/LightQuantizer.hpp"
#include "VazadarRender/Keys/NoisePlane.hpp"
#include "VazadarRender/Orb/OrbLight.hpp"
#include "VazadarRender/Orb/PaletteSet.hpp"
#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

using PaletteSetRef = std::shared_ptr<const PaletteSet>;

struct FieldSample {
    FP p;
    OrbState cur = OrbState::empty;
    std::optional<OrbState> prev;
    float k = 1;
    float t = 0;
    PaletteSetRef pal;
    std::optional<DemoLoopClock> clock;
};

class PreparedFieldBase {
public:
    FP parameters;
    int64_t n = 0;
    std::vector<float> values;  // n * n
};

class PreparedField {
public:
    PreparedField(const FieldSample& sample, const FieldGrid& grid, float seed, float du, float dv);

    void attachBase(std::shared_ptr<PreparedFieldBase> base, bool compute);
    // Adds the field over rows [r0, r1) and columns [c0, c1) into `out` (n quads a row).
    void accumulate(int64_t r0, int64_t r1, int64_t c0, int64_t c1, bool wholeRows, Quad* out, int64_t originRow,
                    float weight, LinearRGB base, float tail) const;
    // One field's share of a sum of several (fields of one grid).
    struct Pass {
        const PreparedField* field = nullptr;
        float weight = 1;
        LinearRGB base;
        float tail = 0;
    };
    // The passes added in order, as accumulate would one after another.
    static void accumulateAll(std::span<const Pass> passes, int64_t r0, int64_t r1, int64_t c0, int64_t c1,
                              bool wholeRows, Quad* out, int64_t originRow);

    int64_t n = 0;

private:
    // Adds row r over columns [c0, c1) into line; B is scratch of 7 n floats.
    void accumulateRow(int64_t r, int64_t c0, int64_t c1, Quad* line, float weight, LinearRGB base, float tail,
                       float* B) const;
    // The separable profiles of row i over columns [c0, c1) into out[c0...c1).
    void separableRow(int64_t i, int64_t c0, int64_t c1, float* out) const;
    const float* row(int k) const { return &tab_[static_cast<size_t>(k * n)]; }

    std::vector<float> tab_;
    bool hasFloor_ = false, hasL1_ = false, hasL2_ = false, hasR1_ = false, hasR2_ = false;
    float rr_ = 0, rw_ = 0, ri_ = 0, r2r_ = 0, r2w_ = 0, r2i_ = 0;
    float rippleAmp_ = 0, grainAmp_ = 0;
    std::shared_ptr<NoisePlane> ripple_, grain_;
    float t_ = 0, du_ = 0, dv_ = 0;
    const Ramp* rc_ = nullptr;
    const Ramp* rp_ = nullptr;
    PaletteSetRef pal_;
    float k_ = 1;
    std::shared_ptr<PreparedFieldBase> cachedBase_;
};

std::pair<int, int> grainPeriods(float rate);

// One light on one key: the orb at several sub-frame moments with offsets and weights.
struct KeyLight {
    std::vector<FieldSample> samples;
    float seed = 0;
    std::vector<float> du, dv, w;
    int64_t rowStart = 0, rowEnd = KeypadGeometry::keySize;
    int64_t colStart = 0, colEnd = KeypadGeometry::keySize;
    float tail = 0;
};

// Overwrites all n x n quads of `out` with the lights averaged over their samples.
void renderKeyLights(const std::vector<KeyLight>& lights, const FieldGrid& grid, Quad* out);
std::vector<std::unique_ptr<PreparedField>> preparedPanelFields(const std::vector<FieldSample>& samples,
                                                                const FieldGrid& grid, float seed);
// Evaluates key k's square of the panel; returns the number of fields.
int64_t renderPanelKey(const std::vector<std::unique_ptr<PreparedField>>& fields, int64_t key, int64_t scale, Quad* out);

}  // namespace vazadar
