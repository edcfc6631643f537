/*
 * Converts times to whole seconds since the Unix epoch. On Windows the current time is read from
 * the precise system file time, and elsewhere from std::chrono::system_clock. Both paths clamp
 * times before 1970 to 0.
 */
#include "shell/settings.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vorn::shell {

namespace {
// 1970-01-01 00:00:00 UTC in 100-nanosecond intervals since 1601-01-01.
constexpr std::uint64_t UNIX_EPOCH_AS_FILETIME = 116444736000000000;
constexpr std::uint64_t FILETIME_TICKS_PER_SECOND = 10000000;
}  // namespace

std::uint64_t unix_secs(std::chrono::system_clock::time_point time) {
    const auto since_epoch = time.time_since_epoch();
    // A negative duration would wrap to a huge value in the unsigned cast.
    if (since_epoch < std::chrono::system_clock::duration::zero()) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

std::uint64_t filetime_to_unix_secs(std::uint64_t intervals_since_1601) {
    // This check also prevents unsigned underflow. For example, UNIX_EPOCH_AS_FILETIME + 25000000
    // gives 2, since the division drops the half second.
    if (intervals_since_1601 < UNIX_EPOCH_AS_FILETIME) return 0;
    return (intervals_since_1601 - UNIX_EPOCH_AS_FILETIME) / FILETIME_TICKS_PER_SECOND;
}

std::uint64_t now_secs() {
#ifdef _WIN32
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    // The two 32-bit halves are joined into one 64-bit count of intervals.
    return filetime_to_unix_secs((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
#else
    return unix_secs(std::chrono::system_clock::now());
#endif
}

}  // namespace vorn::shell
