#pragma once
// The Wine prefix of the Windows tests: its user profile is named with
// Latin, Polish and Chinese letters (USER, tests/windows/windows.cmake).

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <string_view>

namespace vorn::test {

inline constexpr std::string_view PROFILE_NAME = "Łukasz é 张";

// A known folder of the current user, through the wide-character API.
inline std::filesystem::path known_folder(REFKNOWNFOLDERID id) {
    PWSTR folder = nullptr;
    std::filesystem::path path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder)) && folder != nullptr) path = folder;
    CoTaskMemFree(folder);
    return path;
}

// Wine answers to this name; Windows does not.
inline bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace vorn::test
