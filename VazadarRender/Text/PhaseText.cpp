#include "VazadarRender/Text/PhaseText.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "VazadarRender/Text/KeyTextLines.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarRender/Text/TextLines.hpp"

namespace vazadar {

namespace {

long long wholeSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    return saturatingIntegerCast<long long>(std::clamp(seconds, 0.0, 1.0e9));
}

}  // namespace

void hashInto(Hasher& h, const PhaseText& p) {
    h.combine(toString(p.state));
    h.combine(p.t0);
    h.combine(p.line2);
    h.combine(p.line3);
    h.combine(p.lastSeenAt);
    h.combine(p.stream);
    h.combine(p.streamT0);
    h.combine(p.questionOptions);
    if (p.kind) {
        h.combineWord(1);
        h.combine(toString(*p.kind));
    } else {
        h.combineWord(0);
    }
    h.combine(p.kindT0);
}

std::string compactDurationText(double seconds) {
    long long s = wholeSeconds(seconds);
    if (s < 60) return fmt::format("{}s", s);
    if (s >= 3600) return fmt::format("{}h", s / 3600);
    return fmt::format("{}m", s / 60);
}

std::string elapsedText(double seconds, bool clock) {
    long long s = wholeSeconds(seconds);
    if (clock && s < 3600) return fmt::format("{}:{:02}", s / 60, s % 60);
    return compactDurationText(seconds);
}

std::string PhaseText::stateLine() const { return line2.empty() ? std::string(label(state)) : line2; }

const FontRef& PhaseText::timeTextFont(const FontSet& fonts) const {
    return lastSeenAt ? fonts.mono : fonts.monoMed;
}

double PhaseText::stateLineRoom(const std::string& timeText, const FontSet& fonts) const {
    if (timeText.empty()) return 100;
    return 100 - TextLines::measuredWidth(timeText, timeTextFont(fonts)) - 4;
}

std::string PhaseText::relativeTimeText(double now) const {
    if (lastSeenAt) {
        double minutesValue = std::floor(std::max(now - *lastSeenAt, 0.0) / 60.0);
        long long m = std::isnan(minutesValue) ? 0 : saturatingIntegerCast<long long>(std::min(minutesValue, 1.0e15));
        if (m < 1) return "";
        if (m <= 59) return fmt::format("{}m ago", m);
        if (m >= 1440) return fmt::format("{}d ago", m / 1440);
        return fmt::format("{}h ago", m / 60);
    }
    if (state == OrbState::offline) return "";
    return elapsedText(now - t0, showsClock(state));
}

std::string PhaseText::fittedTimeText(double time, const FontSet& fonts) const {
    std::string t = relativeTimeText(time);
    double L = TextLines::measuredWidth(stateLine(), fonts.head);
    double T = TextLines::measuredWidth(t, timeTextFont(fonts));
    if (L + T + 4 <= 100) return t;
    if (!lastSeenAt) {
        std::string c = compactDurationText(time - t0);
        if (c != t && L + TextLines::measuredWidth(c, timeTextFont(fonts)) + 4 <= 100) return c;
    }
    return "";
}

long PhaseText::visibleStreamCount(double time, double speed) const {
    long n = characterCount(stream);
    double v = speed * (time - streamT0);
    if (!std::isfinite(v)) return n;
    v = std::clamp(v, -1.0, static_cast<double>(n) + 1.0);
    long typed = static_cast<long>(std::trunc(v));
    return std::min(n, std::max(0L, typed));
}

}  // namespace vazadar
