#pragma once
// Calls into the shell from Qt's event delivery: a hook's failure stays with
// the hook, since an exception unwinding into Qt would end the process.

#include <utility>

namespace vorn::fw::qt {

template <class Hook, class... Args>
void call_guarded(const Hook& hook, Args&&... args) {
    if (!hook) return;
    try {
        hook(std::forward<Args>(args)...);
    } catch (...) {
    }
}

}  // namespace vorn::fw::qt
