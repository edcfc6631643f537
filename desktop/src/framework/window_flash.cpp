/*
 * Turns an attention request into FlashWindowEx parameters on every system, and on Windows hands
 * them to FlashWindowEx for the given HWND.
 */
#include "framework/window_flash.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vorn::fw {

FlashParameters flash_parameters(std::optional<AttentionKind> kind) {
    if (kind == AttentionKind::Critical) return {FLASH_CAPTION | FLASH_TRAY | FLASH_UNTIL_FOREGROUND, 0, 0};
    // Four taskbar flashes, after which the flashing stops by itself.
    if (kind == AttentionKind::Informational) return {FLASH_TRAY, 4, 0};
    return {FLASH_STOP, 0, 0};
}

#ifdef _WIN32

// Keeps the portable flag values equal to the Win32 ones, so the flags go into FLASHWINFO
// unconverted.
static_assert(FLASH_STOP == FLASHW_STOP && FLASH_CAPTION == FLASHW_CAPTION && FLASH_TRAY == FLASHW_TRAY &&
              FLASH_UNTIL_FOREGROUND == FLASHW_TIMERNOFG);

void flash_window(void* window, std::optional<AttentionKind> kind) {
    const FlashParameters parameters = flash_parameters(kind);
    FLASHWINFO info{};
    info.cbSize = sizeof info;
    info.hwnd = static_cast<HWND>(window);
    info.dwFlags = parameters.flags;
    info.uCount = parameters.count;
    info.dwTimeout = parameters.timeout_ms;
    FlashWindowEx(&info);
}

#endif

}  // namespace vorn::fw
