// A normalised server address is always in canonical form, and normalising
// its text gives it back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/server_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto url = vorn::shell::normalize_server_url(text);
    if (!url.ok()) return 0;

    const std::string key = url->href();
    if (!vorn::shell::is_canonical_url(key)) std::abort();
    if (url->path() != "/" || url->query() || url->fragment() || !url->host()) std::abort();
    return 0;
}
