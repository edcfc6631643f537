#pragma once
// What the last document title of a platform window announced, shared by all
// platform windows: its unread count and whether it carried the call marker.
// Both are changed by atomic exchange only.

#include <atomic>
#include <cstdint>

namespace vorn::shell {

struct Attention {
    std::atomic<std::int64_t> unread{0};
    std::atomic<bool> in_call{false};
};

}  // namespace vorn::shell
