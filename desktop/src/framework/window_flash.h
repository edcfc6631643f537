#pragma once
// A window's attention request on Windows: FlashWindowEx flashes its caption
// and taskbar button. The parameters are chosen here, the same on every
// system; only the call is Windows's.

#include <cstdint>
#include <optional>

#include "framework/window.h"

namespace vorn::fw {

// FlashWindowEx's flags, with the values the Win32 interface gives them.
inline constexpr std::uint32_t FLASH_STOP = 0x0;     // FLASHW_STOP
inline constexpr std::uint32_t FLASH_CAPTION = 0x1;  // FLASHW_CAPTION
inline constexpr std::uint32_t FLASH_TRAY = 0x2;     // FLASHW_TRAY: the taskbar button
inline constexpr std::uint32_t FLASH_UNTIL_FOREGROUND = 0xC;  // FLASHW_TIMERNOFG

// The fields of FLASHWINFO besides its size and the window.
struct FlashParameters {
    std::uint32_t flags = FLASH_STOP;
    std::uint32_t count = 0;       // flashes; 0 with FLASH_UNTIL_FOREGROUND
    std::uint32_t timeout_ms = 0;  // 0: the cursor's blink rate
    friend bool operator==(const FlashParameters&, const FlashParameters&) = default;
};

// Critical: caption and taskbar button until the window comes to the front;
// informational: the taskbar button four times; none: stops the flashing.
FlashParameters flash_parameters(std::optional<AttentionKind> kind);

#ifdef _WIN32
// FlashWindowEx on the window (its HWND) with the parameters above. Its
// answer is the window's earlier state, not a failure: nothing to report.
void flash_window(void* window, std::optional<AttentionKind> kind);
#endif

}  // namespace vorn::fw
