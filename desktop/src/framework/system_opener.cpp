/*
 * Builds the rundll32 and explorer command lines with core::windows_command_line on every
 * platform. On Windows it starts them from a system folder found through the given query.
 * system_folder retries once with the size the query reports. start_detached joins folder and
 * program into a full path, passes the widened line to CreateProcessW and releases the handles
 * without waiting.
 */
#include "framework/system_opener.h"

#include "core/windows_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vorn::fw {

namespace {
constexpr std::string_view URL_HANDLER = "url.dll,FileProtocolHandler";
constexpr std::string_view ERR_NOT_STARTED = "Ouverture par le système impossible.";
}  // namespace

std::string url_handler_command_line(std::string_view address) {
    return core::windows_command_line({"rundll32", std::string(URL_HANDLER), std::string(address)});
}

std::string settings_page_command_line(std::string_view page) {
    return core::windows_command_line({"explorer", std::string(page)});
}

#ifdef _WIN32

namespace {

// A folder of the system (GetSystemDirectoryW, GetWindowsDirectoryW).
std::optional<std::wstring> system_folder(UINT(WINAPI* query)(LPWSTR, UINT)) {
    // On success the query returns the length without the terminator, which is below the buffer
    // size.
    std::wstring folder(MAX_PATH, L'\0');
    UINT length = query(folder.data(), static_cast<UINT>(folder.size()));
    // For example, with a buffer of 260 and a path needing 300 including the terminator, the query
    // returns 300, the buffer grows to 300, and the second call returns 299.
    if (length >= folder.size()) {  // too small: the size needed, terminator included
        folder.resize(length);
        length = query(folder.data(), static_cast<UINT>(folder.size()));
    }
    // Either case yields no folder, which start_detached turns into ERR_NOT_STARTED.
    if (length == 0 || length >= folder.size()) return std::nullopt;
    folder.resize(length);
    return folder;
}

}  // namespace

core::Status start_detached(const std::optional<std::wstring>& folder, std::wstring_view program,
                            std::string_view command_line) {
    auto line = core::widen_utf8(command_line);
    if (!folder || !line) return core::fail(ERR_NOT_STARTED);
    const std::wstring application = *folder + L"\\" + std::wstring(program);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The command line must be writable.
    if (CreateProcessW(application.c_str(), line->data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process) == 0) {
        return core::fail(ERR_NOT_STARTED);
    }
    // Both handles are closed at once; the started process runs on.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return core::ok();
}

core::Status open_with_url_handler(std::string_view address) {
    return start_detached(system_folder(GetSystemDirectoryW), L"rundll32.exe", url_handler_command_line(address));
}

core::Status open_settings_page(std::string_view page) {
    return start_detached(system_folder(GetWindowsDirectoryW), L"explorer.exe", settings_page_command_line(page));
}

#endif

}  // namespace vorn::fw
