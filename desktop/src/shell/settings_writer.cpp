// The writer of desktop-settings.json: the exact pretty form, and the save
// through a temporary file that is flushed to disk and then renamed over the
// settings file, so that the file is always either the old or the new one.

#include <cmath>
#include <string>
#include <system_error>

#include "core/json_writer.h"
#include "shell/new_file.h"
#include "shell/settings.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>
#include <vector>
#else
#include <cstdio>
#endif

namespace vorn::shell {

namespace {

void member(std::string& out, int level, std::string_view name) {
    out.append(static_cast<std::size_t>(level) * 2, ' ');
    core::append_json_string(out, name);
    out += ": ";
}

void write_profile(std::string& out, const ServerProfile& profile) {
    out += "    {\n";
    member(out, 3, "url");
    core::append_json_string(out, profile.url);
    out += ",\n";
    member(out, 3, "label");
    core::append_json_string(out, profile.label);
    out += ",\n";
    member(out, 3, "last_ok");
    out += std::to_string(profile.last_ok);
    out += ",\n";
    member(out, 3, "last_latency_ms");
    out += std::to_string(profile.last_latency_ms);
    out += ",\n";
    member(out, 3, "last_opened");
    out += std::to_string(profile.last_opened);
    out += "\n    }";
}

// Width, height and zoom have no JSON form unless finite; the reader would
// refuse the null that stands for them, so such settings are not written.
bool serializable(const Settings& settings) {
    const WindowState& w = settings.window;
    return std::isfinite(w.width) && std::isfinite(w.height) && std::isfinite(w.zoom);
}

core::Status write_temporary(const std::filesystem::path& path, const std::string& bytes) {
    if (!write_new_file(path, bytes, static_cast<std::filesystem::perms>(0666), Umask::applies)) {
        return core::fail(ERR_NOT_SAVED);
    }
    return core::ok();
}

#ifdef _WIN32

// The information class FileRenameInfoEx (22), missing from some SDK headers.
constexpr auto RENAME_INFO_EX = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// A rename through a handle on the temporary file, replacing the target even
// while another process holds it open (POSIX semantics).
bool rename_by_handle(const std::filesystem::path& from, const std::filesystem::path& to) {
    HANDLE file = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const std::wstring target = to.wstring();
    const std::size_t name_bytes = target.size() * sizeof(wchar_t);
    // Heap storage is aligned for the structure; the name runs past its end.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes, 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name_bytes);
    std::memcpy(info->FileName, target.data(), name_bytes);
    const bool renamed =
        SetFileInformationByHandle(file, RENAME_INFO_EX, info, static_cast<DWORD>(buffer.size())) != 0;
    CloseHandle(file);
    return renamed;
}

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    MoveOutcome move = MoveOutcome::moved;
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
        move = GetLastError() == ERROR_ACCESS_DENIED ? MoveOutcome::access_denied : MoveOutcome::refused;
    }
    return replace_after_move(move, [&] { return rename_by_handle(from, to); });
}

#else

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

}  // namespace

bool replace_after_move(MoveOutcome move, const std::function<bool()>& rename_by_handle) {
    switch (move) {
        case MoveOutcome::moved: return true;
        case MoveOutcome::access_denied: return rename_by_handle();
        case MoveOutcome::refused: return false;
    }
    return false;
}

std::string write_settings_text(const Settings& settings) {
    std::string out = "{\n";
    member(out, 1, "version");
    out += std::to_string(settings.version);
    out += ",\n";
    member(out, 1, "active");
    core::append_json_string(out, settings.active);
    out += ",\n";
    member(out, 1, "auto_open");
    out += settings.auto_open ? "true" : "false";
    out += ",\n";
    member(out, 1, "servers");
    if (settings.servers.empty()) {
        out += "[]";
    } else {
        out += "[\n";
        for (std::size_t i = 0; i < settings.servers.size(); ++i) {
            write_profile(out, settings.servers[i]);
            out += i + 1 < settings.servers.size() ? ",\n" : "\n";
        }
        out += "  ]";
    }
    out += ",\n";
    member(out, 1, "window");
    out += "{\n";
    member(out, 2, "width");
    out += core::format_double(settings.window.width);
    out += ",\n";
    member(out, 2, "height");
    out += core::format_double(settings.window.height);
    out += ",\n";
    member(out, 2, "maximized");
    out += settings.window.maximized ? "true" : "false";
    out += ",\n";
    member(out, 2, "zoom");
    out += core::format_double(settings.window.zoom);
    out += "\n  }\n}";
    return out;
}

core::Status save_settings(const std::filesystem::path& config_dir, const Settings& settings) {
    std::error_code error;
    std::filesystem::create_directories(config_dir, error);
    if (error || !std::filesystem::is_directory(config_dir, error)) {
        return core::fail(ERR_CONFIG_DIR);
    }

    if (!serializable(settings)) return core::fail(ERR_NOT_SERIALIZABLE);
    const std::string text = write_settings_text(settings);

    const std::filesystem::path temporary = config_dir / SETTINGS_TMP_FILE;
    if (auto written = write_temporary(temporary, text); !written) return written;

    // The temporary file stays behind when the rename fails; the next save
    // replaces and renames it.
    if (!replace_file(temporary, config_dir / SETTINGS_FILE)) return core::fail(ERR_NOT_SAVED);
    return core::ok();
}

}  // namespace vorn::shell
