/*
 * Makes links of the application's scheme open the running executable, for the current user only.
 * On Windows, link_registry_values builds four string values under Software\Classes of
 * HKEY_CURRENT_USER, and write_link_registry writes them in order. Elsewhere,
 * register_link_scheme_in writes the desktop entry, then makes it the scheme's default handler in
 * mimeapps.list, then writes the icon. Each step stops at the first failure, and every failure
 * returns the same registration error. Files are replaced through a temporary file and a rename.
 */
#include "shell/link_registration.h"

#include <string>
#include <system_error>
#include <vector>

#include "context/app_context.h"
#include "core/text.h"
#include "core/utf8_path.h"
#include "shell/config_dir.h"
#include "shell/desktop_entry.h"
#include "shell/new_file.h"
#include "shell/utf8_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace vorn::shell {

using context::LINK_SCHEME;

namespace {
inline constexpr std::string_view ERR_REGISTRATION = "Enregistrement du lien vorn-agenda impossible.";
core::Status registration_failed() { return core::fail(ERR_REGISTRATION); }
}  // namespace

std::vector<RegistryValue> link_registry_values(std::wstring_view executable) {
    const std::wstring exe(executable);
    const std::wstring scheme(LINK_SCHEME.begin(), LINK_SCHEME.end());  // ASCII
    const std::wstring key = L"Software\\Classes\\" + scheme;
    // The open command quotes both the executable and %1, so a path or a link holding spaces stays
    // one argument. DefaultIcon takes the executable's icon at index 0.
    return {
        {key, L"", L"URL:" + scheme + L" protocol"},
        {key, L"URL Protocol", L""},
        {key + L"\\DefaultIcon", L"", exe + L",0"},
        {key + L"\\shell\\open\\command", L"", L"\"" + exe + L"\" \"%1\""},
    };
}

core::Status write_link_registry(const std::vector<RegistryValue>& values,
                                 const std::function<bool(const RegistryValue&)>& write) {
    // Values are written in order, and the first failure stops the rest, so the values written
    // before it stay in the registry.
    for (const RegistryValue& value : values) {
        if (!write(value)) return registration_failed();
    }
    return core::ok();
}

#ifdef _WIN32

namespace {

// Creates (or opens) the key below HKEY_CURRENT_USER and sets one string value.
bool set_registry_text(const RegistryValue& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, value.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // REG_SZ takes its size in bytes, counting the terminating null: a text of 5 characters gives
    // (5 + 1) × 2 = 12 bytes.
    const auto bytes = static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t));
    const LONG written = RegSetValueExW(key, value.name.c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(value.text.c_str()), bytes);
    RegCloseKey(key);
    return written == ERROR_SUCCESS;
}

std::wstring running_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut short. The buffer then doubles
        // (260, 520, ...) and the call is made again; a length of zero is a failure.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

core::Status register_link_scheme() {
    const std::wstring exe = running_executable();
    if (exe.empty()) return registration_failed();
    return write_link_registry(link_registry_values(exe), set_registry_text);
}

#else

namespace {

namespace fs = std::filesystem;

inline constexpr std::string_view DEFAULTS_GROUP = "Default Applications";
// rw-r--r--, less the umask.
inline constexpr fs::perms NEW_FILE_MODE = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                           fs::perms::others_read;

std::string scheme_mime_type() { return "x-scheme-handler/" + std::string(LINK_SCHEME); }

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// "[name]" gives name; any other line gives nullopt.
std::optional<std::string_view> group_name(std::string_view line) {
    line = trim_blanks(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return line.substr(1, line.size() - 2);
}

// The key of a "key=value" line; nullopt for comments, blank lines and others.
std::optional<std::string_view> entry_key(std::string_view line) {
    line = trim_blanks(line);
    if (line.empty() || line.front() == '#') return std::nullopt;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return trim_blanks(line.substr(0, equals));
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // Lines are split at each line feed, and a final line feed adds no empty line. A carriage
        // return stays on its line; trim_blanks drops it when keys and groups are read.
        const auto end = text.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Replaces the file in one step: a new temporary file beside it (never
// written through a link placed at that name), flushed to disk, then renamed
// over it. `mode` keeps an existing file's permissions.
core::Status replace_file(const fs::path& path, std::string_view text, std::optional<fs::perms> mode) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) return registration_failed();
    fs::path temporary = path;
    temporary += ".tmp";
    // An existing list keeps its exact mode, with the umask ignored; a new file takes
    // NEW_FILE_MODE narrowed by the umask.
    const bool written = mode ? write_new_file(temporary, text, *mode, Umask::ignored)
                              : write_new_file(temporary, text, NEW_FILE_MODE, Umask::applies);
    // The rename replaces the target in one step. On any failure the temporary file is unlinked so
    // that no .tmp file is left beside the target.
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return registration_failed();
    }
    return core::ok();
}

core::Status make_default_handler(const fs::path& config_home) {
    fs::path list = config_home / "mimeapps.list";
    std::error_code error;
    // A linked list (kept elsewhere by the user) is edited where it lives.
    if (fs::is_symlink(list, error)) {
        // canonical resolves the whole chain of links, so the rename replaces the file at the end
        // of the chain and the link itself stays.
        list = fs::canonical(list, error);
        if (error) return registration_failed();
    }
    std::string current;
    std::optional<fs::perms> mode;
    const auto status = fs::status(list, error);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) return registration_failed();
        auto text = read_file_bytes(list);
        if (!text) return registration_failed();  // never replace a list we could not read
        current = std::move(*text);
        // Only the permission bits are kept, so the rewritten list takes the mode of the one it
        // replaces.
        mode = status.permissions() & fs::perms::mask;
    }
    return replace_file(list, with_default_scheme_handler(current), mode);
}

// The icon of the entry in the user's hicolor theme, where an installation for
// the current user puts it too: written only when missing or different, so
// that an installed icon of the same bytes is left as it is.
core::Status write_entry_icon(const fs::path& data_home, std::string_view png) {
    // An empty icon, as when the embedded asset is missing, writes nothing and still succeeds.
    if (png.empty()) return core::ok();
    const fs::path icon = data_home / "icons" / "hicolor" / "256x256" / "apps" / (std::string(ICON_NAME) + ".png");
    std::error_code error;
    if (fs::is_regular_file(icon, error)) {
        const auto current = read_file_bytes(icon);
        if (current && *current == png) return core::ok();
    }
    return replace_file(icon, png, std::nullopt);
}

}  // namespace

std::string with_default_scheme_handler(std::string_view mimeapps_text) {
    const std::string key = scheme_mime_type();
    const std::string entry = key + "=" + std::string(DESKTOP_FILE_NAME);
    std::vector<std::string> out;
    bool in_defaults = false;
    bool placed = false;
    std::size_t insert_at = 0;  // after the last entry of the current defaults group

    // Runs when a group ends and once at the end of the text. If the defaults group just read had
    // no line for the key, the entry goes after its last key line, ahead of any comments or blank
    // lines that follow that line.
    auto place_at_group_end = [&] {
        if (in_defaults && !placed) {
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(insert_at), entry);
            placed = true;
        }
    };

    for (std::string_view line : split_lines(mimeapps_text)) {
        if (auto name = group_name(line)) {
            place_at_group_end();
            // Every group with this name is tracked. The entry is placed in the first one, and any
            // later one loses its lines for the key.
            in_defaults = *name == DEFAULTS_GROUP;
            out.emplace_back(line);
            insert_at = out.size();
            continue;
        }
        if (in_defaults) {
            if (auto found = entry_key(line)) {
                if (*found == key) {
                    // Our key: the first one is replaced, any repetition removed.
                    if (!placed) out.push_back(entry);
                    placed = true;
                    insert_at = out.size();
                    continue;
                }
                out.emplace_back(line);
                insert_at = out.size();
                continue;
            }
        }
        out.emplace_back(line);
    }
    place_at_group_end();

    // With no defaults group at all, a new group is appended after a blank line, unless the text
    // already ends with one. An empty text gives just the group line and the entry.
    if (!placed) {
        if (!out.empty() && !trim_blanks(out.back()).empty()) out.emplace_back();
        out.push_back("[" + std::string(DEFAULTS_GROUP) + "]");
        out.push_back(entry);
    }
    std::string text;
    // Each line ends with a line feed, so the result ends with one even when the input did not.
    for (const auto& line : out) {
        text += line;
        text += '\n';
    }
    return text;
}

core::Status register_link_scheme_in(const LinkRegistrationPlaces& places) {
    auto exec = desktop_exec_argument(core::path_to_utf8(places.executable));
    if (!exec) return registration_failed();
    // The desktop entry is written first because the default handler names it by its file name; a
    // failure at any step leaves the later steps undone.
    auto written = replace_file(places.data_home / "applications" / std::string(DESKTOP_FILE_NAME),
                                desktop_entry_text(*exec), std::nullopt);
    if (!written) return written;
    auto made_default = make_default_handler(places.config_home);
    if (!made_default) return made_default;
    return write_entry_icon(places.data_home, places.icon_png);
}

core::Status register_link_scheme() {
    auto data_home = user_data_home();
    if (!data_home) return registration_failed();
    auto config_home = user_config_home();
    if (!config_home) return registration_failed();
    std::error_code error;
    // /proc/self/exe names the running executable, and reading the link gives its path.
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // A replaced or deleted executable cannot be started through the link.
    if (error || !fs::exists(executable, error)) return registration_failed();
    const std::string icon = context::embedded_assets().bytes("/assets/app-icon.png").value_or(std::string());
    return register_link_scheme_in({*data_home, *config_home, executable, icon});
}

#endif

}  // namespace vorn::shell
