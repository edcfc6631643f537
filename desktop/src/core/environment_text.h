#pragma once
// Environment variables as UTF-8 text: on Windows read through the
// wide-character functions (the narrow ones go through the ANSI code page).

#include <optional>
#include <string>

namespace vorn::core {

// The variable's value; nullopt when it is unset, or on Windows when it holds
// an unpaired surrogate (not Unicode). On Linux the bytes are given unchanged.
std::optional<std::string> environment_text(const char* name);

}  // namespace vorn::core
