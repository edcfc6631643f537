/*
 * Turns an installer's settings into the program and single parameter line that start it, then
 * starts that line through the Windows shell. `installer_command` picks the .exe or .msi form by
 * package kind. Each form adds mode, update and relaunch options in a fixed order, then the
 * configured installer arguments. On systems other than Windows, starting always fails.
 */
#include "net/update_installer.h"

#include <cstdlib>
#include <vector>

#include "core/environment_text.h"
#include "core/utf8_path.h"
#include "core/windows_text.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#include <system_error>
#endif

namespace vorn::net {

namespace {

// The parts are not quoted here, so each part must already be quoted as Windows expects. An empty
// list gives an empty line.
std::string join(const std::vector<std::string>& parts) {
    std::string line;
    for (const std::string& part : parts) {
        if (!line.empty()) line += ' ';
        line += part;
    }
    return line;
}

std::string quoted_program_args(const InstallSettings& settings) {
    return core::windows_command_line(settings.program_args);
}

std::string path_text(const std::filesystem::path& path) { return core::path_to_utf8(path); }

}  // namespace

// For example, passive mode with relaunch and no program arguments gives "/P /UPDATE /R /ARGS",
// followed by any configured installer arguments.
InstallerCommand exe_installer_command(const std::filesystem::path& package, const InstallSettings& settings) {
    std::vector<std::string> parts;
    if (settings.mode == InstallSettings::Mode::Passive) parts.emplace_back("/P");
    if (settings.mode == InstallSettings::Mode::Quiet) parts.emplace_back("/S");
    parts.emplace_back("/UPDATE");
    if (settings.relaunch) {
        if (settings.mode != InstallSettings::Mode::BasicUi) parts.emplace_back("/R");
        parts.emplace_back("/ARGS");
        if (!settings.program_args.empty()) parts.push_back(quoted_program_args(settings));
    }
    parts.insert(parts.end(), settings.installer_args.begin(), settings.installer_args.end());
    return InstallerCommand{path_text(package), join(parts)};
}

InstallerCommand msi_installer_command(const std::filesystem::path& package, const InstallSettings& settings,
                                       std::optional<std::string> system_root) {
    std::string program = "msiexec.exe";
    // The root is made a path before joining, so the separators are the platform's own. On
    // Windows, "C:\Windows" gives "C:\Windows\System32\msiexec.exe".
    if (system_root) program = path_text(core::utf8_to_path(*system_root) / "System32" / "msiexec.exe");
    std::vector<std::string> parts{"/i", "\"" + path_text(package) + "\""};
    switch (settings.mode) {
        case InstallSettings::Mode::Passive: parts.emplace_back("/passive"); break;
        case InstallSettings::Mode::Quiet: parts.emplace_back("/quiet"); break;
        case InstallSettings::Mode::BasicUi: parts.emplace_back("/qb+"); break;
    }
    parts.emplace_back("/promptrestart");
    parts.insert(parts.end(), settings.installer_args.begin(), settings.installer_args.end());
    if (settings.relaunch) {
        parts.emplace_back("AUTOLAUNCHAPP=True");
        std::string value;
        // Every quotation mark is doubled inside the property value. For example, a quoted text "a
        // b" becomes LAUNCHAPPARGS="""a b""".
        for (char c : quoted_program_args(settings)) {
            value += c;
            if (c == '"') value += '"';
        }
        parts.push_back("LAUNCHAPPARGS=\"" + value + "\"");
    }
    return InstallerCommand{std::move(program), join(parts)};
}

InstallerCommand installer_command(const std::filesystem::path& package, PackageKind kind,
                                   const InstallSettings& settings) {
    if (kind == PackageKind::Exe) return exe_installer_command(package, settings);
    // Every kind other than Exe takes the msiexec path.
    std::optional<std::string> system_root = core::environment_text("SYSTEMROOT");
    return msi_installer_command(package, settings, std::move(system_root));
}

core::Status start_installer(const InstallerCommand& command) {
#ifdef _WIN32
    const std::optional<std::wstring> program = core::widen_utf8(command.program);
    const std::optional<std::wstring> parameters = core::widen_utf8(command.parameters);
    // Text that is not valid UTF-8 fails before anything starts.
    if (!program || !parameters) return core::fail(std::system_category().message(ERROR_NO_UNICODE_TRANSLATION));
    HINSTANCE started = ShellExecuteW(nullptr, L"open", program->c_str(), parameters->c_str(), nullptr, SW_SHOW);
    // ShellExecuteW reports success with a value greater than 32.
    if (reinterpret_cast<INT_PTR>(started) > 32) return core::ok();
    return core::fail(std::system_category().message(static_cast<int>(GetLastError())));
#else
    (void)command;
    return core::fail(ERR_INSTALLER_UNSUPPORTED);
#endif
}

}  // namespace vorn::net
