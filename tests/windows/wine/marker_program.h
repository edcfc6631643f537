#pragma once
// The marker program (marker_program/, built beside the test program):
// copies of it placed where a test wants them, and the wait for the file
// that a started copy writes, naming itself.

#include <windows.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/scratch_dir.h"

namespace vorn::test {

// Copies the marker program to `folder` under `name`.
inline bool place_marker_program(const std::filesystem::path& folder, const std::wstring& name) {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::path(self).parent_path() / VORN_MARKER_PROGRAM, folder / name, error);
    return !error;
}

// The full path of the copy that wrote `marker`, once the file is there;
// nullopt when none did within the time limit.
inline std::optional<std::wstring> wait_for_marker(const std::filesystem::path& marker,
                                                   std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (const std::optional<std::string> bytes = read_bytes(marker)) {
            std::wstring path(bytes->size() / sizeof(wchar_t), L'\0');
            std::memcpy(path.data(), bytes->data(), path.size() * sizeof(wchar_t));
            return path;
        }
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace vorn::test
