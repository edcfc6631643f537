// The installer's program and parameter line for each package kind.

#include "net/update_installer.h"

#include <gtest/gtest.h>

namespace vorn::net {
namespace {

using Mode = InstallSettings::Mode;

// One row of an installer's parameter line.
struct Case {
    const char* name;
    Mode mode;
    bool relaunch;
    // Arguments for the relaunched program; in the exe line they follow /ARGS.
    std::vector<std::string> program_args;
    // Passed to the installer itself: last in the exe line, and before the relaunch properties in
    // the MSI line.
    std::vector<std::string> installer_args;
    const char* parameters;
};

// Copies the case's four fields into InstallSettings; every other setting keeps its default.
InstallSettings settings_of(const Case& c) {
    InstallSettings settings;
    settings.mode = c.mode;
    settings.relaunch = c.relaunch;
    settings.program_args = c.program_args;
    settings.installer_args = c.installer_args;
    return settings;
}

TEST(UpdateInstallerTest, ExeParameterLines) {
    // Passive gives /P, Quiet /S and BasicUi no switch. /ARGS and the program arguments appear
    // only with relaunch, and /R also needs a mode other than BasicUi. An argument holding a space
    // or a quotation mark is quoted, with inner quotation marks escaped by a backslash, so
    // /D=C:\evil stays inside one argument.
    const Case cases[] = {
        {"passive, relaunch, no arguments", Mode::Passive, true, {}, {}, "/P /UPDATE /R /ARGS"},
        {"passive with arguments", Mode::Passive, true, {"vorn-agenda://open?path=/agenda/", "two words"}, {},
         "/P /UPDATE /R /ARGS vorn-agenda://open?path=/agenda/ \"two words\""},
        {"an argument cannot add an option", Mode::Passive, true, {"x\" /D=C:\\evil"}, {},
         "/P /UPDATE /R /ARGS \"x\\\" /D=C:\\evil\""},
        {"quiet", Mode::Quiet, true, {"a"}, {}, "/S /UPDATE /R /ARGS a"},
        {"basic interface: no /R", Mode::BasicUi, true, {"a"}, {}, "/UPDATE /ARGS a"},
        {"no relaunch", Mode::Passive, false, {"a"}, {}, "/P /UPDATE"},
        {"installer arguments last", Mode::Passive, true, {"a"}, {"/NCRC", "/X"}, "/P /UPDATE /R /ARGS a /NCRC /X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InstallerCommand command = exe_installer_command("/tmp/u/vorn-agenda-update.exe", settings_of(c));
        EXPECT_EQ(command.program, "/tmp/u/vorn-agenda-update.exe");
        EXPECT_EQ(command.parameters, c.parameters);
    }
}

TEST(UpdateInstallerTest, MsiParameterLines) {
    // Each program argument is first quoted for a command line, then every quotation mark in the
    // joined value is doubled inside LAUNCHAPPARGS="…". For example, {"two words", "x\"y"} becomes
    // "two words" "x\"y", then ""two words"" ""x\""y"". Passive gives /passive, Quiet /quiet and
    // BasicUi /qb+; without relaunch neither property is written.
    const Case cases[] = {
        {"passive, relaunch, no arguments", Mode::Passive, true, {}, {},
         "/i \"/tmp/u/vorn-agenda-update.msi\" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\""},
        {"arguments joined by spaces", Mode::Passive, true, {"--a", "b"}, {},
         "/i \"/tmp/u/vorn-agenda-update.msi\" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"--a b\""},
        {"quotation marks doubled in the property", Mode::Passive, true, {"two words", "x\"y"}, {},
         "/i \"/tmp/u/vorn-agenda-update.msi\" /passive /promptrestart AUTOLAUNCHAPP=True "
         "LAUNCHAPPARGS=\"\"\"two words\"\" \"\"x\\\"\"y\"\"\""},
        {"an argument cannot add a property", Mode::Passive, true, {"\" INSTALLDIR=C:\\evil \""}, {},
         "/i \"/tmp/u/vorn-agenda-update.msi\" /passive /promptrestart AUTOLAUNCHAPP=True "
         "LAUNCHAPPARGS=\"\"\"\\\"\" INSTALLDIR=C:\\evil \\\"\"\"\"\""},
        {"quiet", Mode::Quiet, true, {}, {},
         "/i \"/tmp/u/vorn-agenda-update.msi\" /quiet /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\""},
        {"basic interface", Mode::BasicUi, false, {"a"}, {}, "/i \"/tmp/u/vorn-agenda-update.msi\" /qb+ /promptrestart"},
        {"installer arguments before the relaunch", Mode::Passive, true, {"a"}, {"REBOOT=ReallySuppress"},
         "/i \"/tmp/u/vorn-agenda-update.msi\" /passive /promptrestart REBOOT=ReallySuppress AUTOLAUNCHAPP=True "
         "LAUNCHAPPARGS=\"a\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InstallerCommand command =
            msi_installer_command("/tmp/u/vorn-agenda-update.msi", settings_of(c), "C:\\Windows");
        EXPECT_EQ(command.parameters, c.parameters);
    }
}

TEST(UpdateInstallerTest, MsiexecFromTheSystemFolderOrByName) {
    const InstallSettings settings;
    // Without a system folder the bare name is used; with one, the program is System32/msiexec.exe
    // below it.
    EXPECT_EQ(msi_installer_command("p.msi", settings, std::nullopt).program, "msiexec.exe");
    const std::string program = msi_installer_command("p.msi", settings, "/windows").program;
    EXPECT_EQ(program, (std::filesystem::path("/windows") / "System32" / "msiexec.exe").string());
}

#ifndef _WIN32
TEST(UpdateInstallerTest, StartingAnInstallerIsRefusedHere) {
    // /bin/true would succeed if it ran, so the failure comes from the refusal alone.
    const core::Status started = start_installer(InstallerCommand{"/bin/true", ""});
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), "starting an installer is not supported on this system");
}
#endif

}  // namespace
}  // namespace vorn::net
