#include "VazadarSessions/Layout/SubagentActivityHistory.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vazadar {

namespace {

// floor(t) as a whole second, saturated for times outside the integer range.
int64_t wholeSecond(double t) {
    if (std::isnan(t)) return 0;
    const double f = std::floor(t);
    if (f <= -9.2e18) return std::numeric_limits<int64_t>::min() / 2;
    if (f >= 9.2e18) return std::numeric_limits<int64_t>::max() / 2;
    return static_cast<int64_t>(f);
}

bool isBusy(SessionActivity a) {
    return a == SessionActivity::thinking || a == SessionActivity::tool || a == SessionActivity::streaming;
}

bool isQuietChange(SessionActivity a, SessionActivity b) {
    return (a == SessionActivity::thinking && b == SessionActivity::streaming) ||
           (a == SessionActivity::streaming && b == SessionActivity::thinking);
}

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

bool streamingContinuation(const SubagentActivityHistory::Last& prev, const SubagentSnapshot& s) {
    if (prev.activity != SessionActivity::streaming || s.activity != SessionActivity::streaming) return false;
    if (prev.toolLabel != s.toolLabel) return false;
    if (!prev.messageText || prev.messageText->empty() || !s.messageText) return false;
    if (s.messageText->starts_with(*prev.messageText)) return true;
    return s.messageText->starts_with(kEllipsis) && prev.messageText->starts_with(kEllipsis);
}

Date earlier(Date a, Date b) { return b < a ? b : a; }
Date later(Date a, Date b) { return b > a ? b : a; }

}  // namespace

void SubagentActivityHistory::observe(const SubagentSnapshot& s, Date now) {
    const Date cutoff = now.addingTimeInterval(-window);
    if (!last) {
        firstSeenAt = now;
        last = Last{now, s.activity, s.toolLabel, s.messageText, s.lastActivityAt};
        if (s.lastActivityAt > cutoff) events.push_back(earlier(now, s.lastActivityAt));
        return;
    }
    if (now < last->at) rebase(now);
    Last& prev = *last;  // becomes this observation's at the end

    if (isBusy(prev.activity)) addBusyTime(later(cutoff, prev.at), now);

    if (s.lastActivityAt > prev.lastActivityAt) {
        if (!streamingContinuation(prev, s)) events.push_back(earlier(now, s.lastActivityAt));
    } else if (s.activity == prev.activity && s.toolLabel == prev.toolLabel) {
        // Nothing new.
    } else if (s.toolLabel != prev.toolLabel) {
        events.push_back(now);
    } else if (!isQuietChange(prev.activity, s.activity)) {
        events.push_back(now);
    }

    prev.at = now;
    prev.activity = s.activity;
    prev.toolLabel = s.toolLabel;
    prev.messageText = s.messageText;
    prev.lastActivityAt = later(prev.lastActivityAt, s.lastActivityAt);

    std::erase_if(events, [&](Date e) { return !(e > cutoff); });
    if (events.size() > eventsCap) {
        std::sort(events.begin(), events.end(), [](Date a, Date b) { return a < b; });
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(events.size() - eventsCap));
    }
    if (!buckets.empty()) {
        const int64_t keep = wholeSecond(cutoff.secondsSinceReferenceDate);
        buckets.erase(buckets.begin(), buckets.lower_bound(keep));
    }
}

int64_t SubagentActivityHistory::recentEventCount(Date now) const {
    const Date cutoff = now.addingTimeInterval(-window);
    return static_cast<int64_t>(std::count_if(events.begin(), events.end(), [&](Date e) { return e > cutoff; }));
}

double SubagentActivityHistory::busyFraction(Date now) const {
    if (!firstSeenAt) return 0;
    const int64_t w = wholeSecond(now.secondsSinceReferenceDate);
    const Date start = later(*firstSeenAt, Date{static_cast<double>(w - 29)});
    double span = now.timeIntervalSince(start);
    if (!(span >= 1)) span = 1;
    double sum = 0;
    for (auto it = buckets.upper_bound(w - 30); it != buckets.end(); ++it) sum += it->second;
    return std::min(sum / span, 1.0);
}

double SubagentActivityHistory::activityScore(Date now) const {
    return static_cast<double>(recentEventCount(now)) + busyWeight * busyFraction(now);
}

void SubagentActivityHistory::rebase(Date now) {
    std::erase_if(events, [&](Date e) { return e > now; });
    const int64_t w = wholeSecond(now.secondsSinceReferenceDate);
    buckets.erase(buckets.upper_bound(w), buckets.end());
    if (last) {
        last->at = now;
        last->lastActivityAt = earlier(now, last->lastActivityAt);
    }
}

void SubagentActivityHistory::addBusyTime(Date from, Date to) {
    double c = from.secondsSinceReferenceDate;
    const double b = to.secondsSinceReferenceDate;
    if (!std::isfinite(c) || !std::isfinite(b)) return;
    while (b > c) {
        const double d = std::floor(c);
        if (!(d + 1 > c)) break;  // beyond the precision of whole seconds
        const int64_t second = wholeSecond(d);
        const double busy = std::min(d + 1, b) - c;
        // Time mostly runs forward: the second is the last one or after it.
        if (buckets.empty() || buckets.rbegin()->first < second) buckets.emplace_hint(buckets.end(), second, busy);
        else if (buckets.rbegin()->first == second) buckets.rbegin()->second += busy;
        else buckets[second] += busy;
        c = d + 1;
    }
}

}  // namespace vazadar
