// The FlashWindowEx parameters of a window's attention request.

#include <gtest/gtest.h>

#include <optional>

#include "framework/window_flash.h"

namespace vorn::fw {
namespace {

TEST(WindowFlash, ParametersOfEachRequest) {
    // The documented Win32 values: FLASHW_CAPTION 0x1, FLASHW_TRAY 0x2,
    // FLASHW_TIMERNOFG 0xC (flash until the window comes to the foreground),
    // FLASHW_STOP 0.
    struct Case {
        const char* name;
        std::optional<AttentionKind> kind;
        FlashParameters parameters;
    };
    const Case cases[] = {
        {"critical: caption and taskbar button until the window comes to the front", AttentionKind::Critical,
         {0x1 | 0x2 | 0xC, 0, 0}},
        {"informational: the taskbar button four times", AttentionKind::Informational, {0x2, 4, 0}},
        {"none: the flashing stops", std::nullopt, {0x0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FlashParameters parameters = flash_parameters(c.kind);
        EXPECT_EQ(parameters.flags, c.parameters.flags);
        EXPECT_EQ(parameters.count, c.parameters.count);
        EXPECT_EQ(parameters.timeout_ms, c.parameters.timeout_ms);
    }
}

}  // namespace
}  // namespace vorn::fw
