#pragma once
// Registration of the program's link scheme for the current user, renewed at
// every start. Linux: the program's desktop entry (shell/desktop_entry.h) and
// its icon, the entry made the scheme's default handler in mimeapps.list.
// Windows: the scheme's keys under HKEY_CURRENT_USER\Software\Classes.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vorn::shell {

// Registers the scheme for the running executable. The first failing write
// ends the registration.
core::Status register_link_scheme();

// One string value of the Windows registration, below HKEY_CURRENT_USER; an
// empty name stands for the key's default value.
struct RegistryValue {
    std::wstring key;
    std::wstring name;
    std::wstring text;
    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// The values that register the scheme on Windows for the executable at
// `executable` (its full path), in the order they are written.
std::vector<RegistryValue> link_registry_values(std::wstring_view executable);

// Writes the values in order through `write`; the first write that fails ends
// the registration and the remaining ones are not attempted.
core::Status write_link_registry(const std::vector<RegistryValue>& values,
                                 const std::function<bool(const RegistryValue&)>& write);

#ifndef _WIN32
struct LinkRegistrationPlaces {
    std::filesystem::path data_home;    // the desktop entry goes to <data_home>/applications/
    std::filesystem::path config_home;  // <config_home>/mimeapps.list
    std::filesystem::path executable;
    // The application icon (PNG, 256 px) for
    // <data_home>/icons/hicolor/256x256/apps/; nothing is written when empty.
    std::string_view icon_png;
};

// Writes the desktop entry, makes it the scheme's default handler, then
// writes the entry's icon where it is missing or different.
core::Status register_link_scheme_in(const LinkRegistrationPlaces& places);

// mimeapps.list with our scheme's default set in [Default Applications];
// every other line, group and entry is kept as it was.
std::string with_default_scheme_handler(std::string_view mimeapps_text);
#endif

}  // namespace vorn::shell
