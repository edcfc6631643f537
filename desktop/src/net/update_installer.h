#pragma once
// Starting the installer of a written package: the program and its one
// parameter line, and the start through the system shell.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "net/update_package.h"
#include "net/update_record.h"

namespace vorn::net {

inline constexpr std::string_view ERR_INSTALLER_UNSUPPORTED = "starting an installer is not supported on this system";

struct InstallerCommand {
    std::string program;     // UTF-8 path
    std::string parameters;  // arguments separated by single spaces
};

// The .exe installer: the mode's option ("/P" passive, "/S" quiet, none for
// the basic interface), "/UPDATE", and with the relaunch request "/R" (not
// in the basic interface), "/ARGS" and the program's arguments, each quoted
// by the Windows rules (core/windows_text.h); then the configured installer
// arguments.
InstallerCommand exe_installer_command(const std::filesystem::path& package, const InstallSettings& settings);

// The .msi package through msiexec.exe (in SYSTEMROOT\System32, or found by
// name when `system_root` is none): "/i", the package in quotation marks, the
// mode's option ("/passive", "/quiet", "/qb+"), "/promptrestart", the
// configured installer arguments, and with the relaunch request
// "AUTOLAUNCHAPP=True" and LAUNCHAPPARGS holding the program's arguments,
// each quoted by the Windows rules, the whole value in quotation marks with
// every quotation mark inside doubled, as msiexec reads a property.
InstallerCommand msi_installer_command(const std::filesystem::path& package, const InstallSettings& settings,
                                       std::optional<std::string> system_root);

// The command for the package's kind, SYSTEMROOT read from the environment.
InstallerCommand installer_command(const std::filesystem::path& package, PackageKind kind,
                                   const InstallSettings& settings);

// Starts the command through the system shell's "open" verb with a shown
// window. Answers ok when the system reports the start (the installer then
// waits for the application to end, replaces and relaunches it); otherwise
// the system's description; where the system has no such shell,
// ERR_INSTALLER_UNSUPPORTED.
core::Status start_installer(const InstallerCommand& command);

}  // namespace vorn::net
