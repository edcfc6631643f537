#pragma once
// The one crossing between file-system paths and text: UTF-8 on every
// system. (On Windows, path::string() and a path made from std::string go
// through the ANSI code page, which cannot hold most names.)

#include <filesystem>
#include <string>
#include <string_view>

namespace vorn::core {

// The path as UTF-8 text. On Windows an unpaired surrogate of the native name
// becomes U+FFFD; on Linux the name's bytes are given unchanged.
std::string path_to_utf8(const std::filesystem::path& path);

// The path that UTF-8 text names. On Windows an invalid sequence becomes
// U+FFFD; on Linux the bytes are taken unchanged.
std::filesystem::path utf8_to_path(std::string_view utf8);

}  // namespace vorn::core
