// The link scheme's registration in the registry of the current user, read
// back with RegGetValueW.

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "shell/link_registration.h"

namespace vorn::shell {
namespace {

constexpr const wchar_t* SCHEME_KEY = L"Software\\Classes\\vorn-agenda";

// A string value below HKEY_CURRENT_USER; nullptr names the default value.
std::optional<std::wstring> registry_text(const std::wstring& key, const wchar_t* name) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text.data(), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    text.resize(size / sizeof(wchar_t));
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

std::wstring this_program() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

TEST(LinkRegistrationOnWindows, TheFourValuesReadBack) {
    RegDeleteTreeW(HKEY_CURRENT_USER, SCHEME_KEY);
    ASSERT_TRUE(register_link_scheme().ok());

    const std::wstring exe = this_program();
    ASSERT_FALSE(exe.empty());
    const std::wstring key = SCHEME_KEY;
    struct Case {
        std::wstring key;
        const wchar_t* name;
        std::wstring text;
    };
    const Case cases[] = {
        {key, nullptr, L"URL:vorn-agenda protocol"},
        {key, L"URL Protocol", L""},
        {key + L"\\DefaultIcon", nullptr, exe + L",0"},
        {key + L"\\shell\\open\\command", nullptr, L"\"" + exe + L"\" \"%1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << (c.name ? c.name : L"(default)") << " of " << c.key);
        EXPECT_EQ(registry_text(c.key, c.name), c.text);
    }

    // The command starts this program with the link as its one argument.
    const std::optional<std::wstring> command = registry_text(key + L"\\shell\\open\\command", nullptr);
    ASSERT_TRUE(command.has_value());
    const std::wstring link = L"vorn-agenda://open?path=/agenda/semaine 12";
    std::wstring line = *command;
    line.replace(line.find(L"%1"), 2, link);
    EXPECT_EQ(command_line_arguments(line), (std::vector<std::wstring>{exe, link}));

    // Renewed at the next start: the same values.
    ASSERT_TRUE(register_link_scheme().ok());
    for (const Case& c : cases) EXPECT_EQ(registry_text(c.key, c.name), c.text);
    RegDeleteTreeW(HKEY_CURRENT_USER, SCHEME_KEY);
}

}  // namespace
}  // namespace vorn::shell
