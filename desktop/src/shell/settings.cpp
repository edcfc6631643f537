#include "shell/settings.h"

namespace vorn::shell {

std::uint64_t unix_secs(std::chrono::system_clock::time_point time) {
    const auto since_epoch = time.time_since_epoch();
    if (since_epoch < std::chrono::system_clock::duration::zero()) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

std::uint64_t now_secs() { return unix_secs(std::chrono::system_clock::now()); }

}  // namespace vorn::shell
