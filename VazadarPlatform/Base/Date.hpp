#pragma once
#include <compare>
#include <cstdint>

namespace vazadar {

// A point in time: seconds since 2001-01-01 00:00:00 UTC.
struct Date {
    static constexpr double unixOffset = 978307200.0;

    double secondsSinceReferenceDate = 0;

    static Date now();
    static constexpr Date fromUnix(double unixSeconds) { return Date{unixSeconds - unixOffset}; }
    constexpr double timeIntervalSince1970() const { return secondsSinceReferenceDate + unixOffset; }
    constexpr double timeIntervalSince(Date other) const { return secondsSinceReferenceDate - other.secondsSinceReferenceDate; }
    constexpr Date addingTimeInterval(double seconds) const { return Date{secondsSinceReferenceDate + seconds}; }
    static constexpr Date distantPast() { return Date{-63114076800.0}; }
    static constexpr Date distantFuture() { return Date{63113904000.0}; }

    // Compare as numbers: 0 equals -0, NaN equals nothing.
    friend constexpr bool operator==(Date a, Date b) { return a.secondsSinceReferenceDate == b.secondsSinceReferenceDate; }
    friend constexpr std::partial_ordering operator<=>(Date a, Date b) {
        return a.secondsSinceReferenceDate <=> b.secondsSinceReferenceDate;
    }
};

// Seconds on the monotonic clock (since boot, not counting suspend): for waits and deadlines.
double monotonicSeconds();

}  // namespace vazadar
