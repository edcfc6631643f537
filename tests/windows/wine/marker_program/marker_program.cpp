// The harmless program that the tests start in place of a real one: it
// writes the full path of its own executable (UTF-16, as the system gives
// it) to the file named by its one argument, and ends. The file is written
// under a temporary name and then renamed, so that a test waiting for it
// never reads half of it.

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

bool write_file(const std::wstring& path, const std::wstring& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const auto size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), size, &written, nullptr) != 0 && written == size;
    return CloseHandle(file) != 0 && ok;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return 2;
    const std::wstring marker = count == 2 ? arguments[1] : L"";
    LocalFree(arguments);
    if (marker.empty()) return 2;

    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    if (self.empty()) return 1;
    const std::wstring part = marker + L".part";
    if (!write_file(part, self) || MoveFileExW(part.c_str(), marker.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) return 1;
    return 0;
}
