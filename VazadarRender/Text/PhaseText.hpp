#pragma once
// The texts of a session's current phase, and the time texts beside its state line.
#include <optional>
#include <string>

#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarRender/Orb/OrbState.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"

namespace vazadar {

struct PhaseText {
    OrbState state = OrbState::empty;
    double t0 = 0;
    std::string line2;
    std::string line3;
    std::optional<double> lastSeenAt;
    std::string stream;
    double streamT0 = 0;
    long questionOptions = 0;
    std::optional<ToolKind> kind;
    double kindT0 = 0;

    bool operator==(const PhaseText&) const = default;

    // line2, else the state's own word.
    std::string stateLine() const;
    // The font of this phase's time text: mono with a last-seen time, else monoMed.
    const FontRef& timeTextFont(const FontSet& fonts) const;
    // Width left for the state line beside a time text.
    double stateLineRoom(const std::string& timeText, const FontSet& fonts) const;
    // The unfitted time text at `now` ("5m ago", "1:05", "3h"), possibly empty.
    std::string relativeTimeText(double now) const;
    // The time text shortened or dropped so that state line and time fit 100 points.
    std::string fittedTimeText(double time, const FontSet& fonts) const;
    // How many characters of the stream are typed at a time.
    long visibleStreamCount(double time, double speed) const;
};

void hashInto(Hasher& h, const PhaseText& phase);

// "59s", "1m", "1h": whole seconds clamped to 0...1e9.
std::string compactDurationText(double seconds);
// "0:05" in clock style under an hour, else the compact text.
std::string elapsedText(double seconds, bool clock);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::PhaseText);
