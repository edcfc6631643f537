#pragma once
// Reading a whole file, and text files or environment values that must be UTF-8.

#include <filesystem>
#include <optional>
#include <string>

namespace vorn::shell {

// The whole content of a regular file, as bytes; nullopt when it is missing,
// not a regular file, or cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path);
// The whole content of a regular file; nullopt when it is missing, cannot be
// read, or is not valid UTF-8.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path);
// The value of an environment variable; nullopt when it is not set or is not
// valid Unicode.
std::optional<std::string> read_utf8_env(const char* name);

}  // namespace vorn::shell
