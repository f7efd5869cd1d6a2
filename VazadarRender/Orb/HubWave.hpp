#pragma once
// The hub key's animated wave: target levels from the counts, a critically damped spring,
// and a stroke from cached sine terms.
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarRender/Text/HubText.hpp"
#include "VazadarRender/Orb/PaletteSet.hpp"

namespace vazadar::HubWave {

using Levels = std::array<double, 6>;

Levels levels(const HubText& text, const PaletteSet& palette);

struct Spring {
    std::vector<double> value;
    std::vector<double> velocity = std::vector<double>(6, 0.0);
    std::vector<double> target;
    std::optional<double> time;

    Levels step(const Levels& toward, bool reset, bool demo, double now);
    bool isMoving() const;
    bool operator==(const Spring&) const = default;
};

struct Basis {
    double u, envelope, s1, c1, s2, c2, s3, c3, s4, c4;
};

class Stroke {
public:
    std::map<int64_t, std::vector<Basis>> bases;
};

std::array<double, 8> coefficients(const Levels& levels, double time, bool demo);

void stroke(Canvas& canvas, const Levels& levels, double width, double height, bool still, bool inset, double now,
            bool demo, Stroke& cache);

// The hub's accent line when it shows no wave: a still wave in the accent colour.
void drawStaticAccent(Canvas& canvas, const Levels& levels, Stroke& cache);

}  // namespace vazadar::HubWave
