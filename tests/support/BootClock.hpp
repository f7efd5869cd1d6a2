#pragma once
// Now as the kernel dates process starts: the boot time (/proc/stat "btime") plus the seconds
// since boot (/proc/uptime), in Unix seconds. It never jumps like the wall clock, so a start
// time can be ordered against readings taken before and after the process began.
namespace vazadar::testing {

// 0 when /proc cannot be read, which fails any ordering check.
double bootClockNow();

// One clock tick and the hundredths /proc/uptime rounds to: the slack when ordering a start
// time against bootClockNow().
inline constexpr double bootClockSlack = 0.02;

}  // namespace vazadar::testing
