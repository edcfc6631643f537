// Any document that reads must write and read back to the same settings.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto settings = vorn::shell::read_settings(text);
    if (!settings) return 0;

    const vorn::shell::WindowState& w = settings->window;
    // Reading must reject non-finite width, height or zoom, so a settings value that reads is
    // expected to hold only finite numbers.
    if (!std::isfinite(w.width) || !std::isfinite(w.height) || !std::isfinite(w.zoom)) std::abort();

    // Writing the settings and reading the text back must give settings equal to the first ones,
    // and a failure at either step aborts so the fuzzer keeps the input.
    const auto back = vorn::shell::read_settings(vorn::shell::write_settings_text(*settings));
    if (!back || !(*back == *settings)) std::abort();
    return 0;
}
