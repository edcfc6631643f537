// The link scheme's registration in the registry of the current user, read
// back with RegQueryValueExW: each value's stored type and bytes.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "shell/link_registration.h"

namespace vorn::shell {
namespace {

constexpr const wchar_t* SCHEME_KEY = L"Software\\Classes\\vorn-agenda";

struct StoredValue {
    DWORD type = REG_NONE;
    std::string bytes;  // as stored; its length is the byte count the registry keeps
};

// A value below HKEY_CURRENT_USER as the registry holds it; nullptr names the
// default value.
std::optional<StoredValue> stored_value(const std::wstring& key, const wchar_t* name) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    StoredValue value;
    DWORD size = 0;
    LONG status = RegQueryValueExW(handle, name, nullptr, &value.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.bytes.resize(size);
        status = RegQueryValueExW(handle, name, nullptr, &value.type, reinterpret_cast<BYTE*>(value.bytes.data()),
                                  &size);
        value.bytes.resize(size);
    }
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
}

// A REG_SZ value of the text: its UTF-16 units and the terminating NUL.
StoredValue string_value(const std::wstring& text) {
    StoredValue value{REG_SZ, std::string((text.size() + 1) * sizeof(wchar_t), '\0')};
    std::memcpy(value.bytes.data(), text.c_str(), value.bytes.size());
    return value;
}

// The text of a stored string value, without its terminating NUL.
std::wstring text_of(const StoredValue& value) {
    std::wstring text(value.bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), value.bytes.data(), text.size() * sizeof(wchar_t));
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
    // A size without the terminating NUL shows on the empty value: Wine adds
    // the NUL to a string value whose size leaves it out when the text is
    // followed by one in memory, as std::wstring's text is.
    auto expect_stored = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "value " << (c.name ? c.name : L"(default)") << " of " << c.key);
            const std::optional<StoredValue> stored = stored_value(c.key, c.name);
            ASSERT_TRUE(stored.has_value());
            const StoredValue expected = string_value(c.text);
            EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(stored->bytes.size(), expected.bytes.size()) << "bytes, the terminating NUL included";
            EXPECT_EQ(stored->bytes, expected.bytes);
        }
    };
    expect_stored();

    // The command starts this program with the link as its one argument.
    const std::optional<StoredValue> command = stored_value(key + L"\\shell\\open\\command", nullptr);
    ASSERT_TRUE(command.has_value());
    const std::wstring link = L"vorn-agenda://open?path=/agenda/semaine 12";
    std::wstring line = text_of(*command);
    line.replace(line.find(L"%1"), 2, link);
    EXPECT_EQ(command_line_arguments(line), (std::vector<std::wstring>{exe, link}));

    // Renewed at the next start: the same values.
    ASSERT_TRUE(register_link_scheme().ok());
    expect_stored();
    RegDeleteTreeW(HKEY_CURRENT_USER, SCHEME_KEY);
}

}  // namespace
}  // namespace vorn::shell
