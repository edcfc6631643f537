// The update package written to its private folder in the user's temporary
// folder, the installer's parameter lines read back as Windows reads a
// command line, and the installer's start through the system shell (the
// marker program standing in for the installer).

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/utf8_path.h"
#include "core/windows_text.h"
#include "net/update_installer.h"
#include "net/update_package.h"
#include "command_line.h"
#include "marker_program.h"
#include "support/scratch_dir.h"
#include "wine_profile.h"

namespace vorn::net {
namespace {

namespace fs = std::filesystem;

// UTF-8 turned into the wide form a path holds, so texts can be compared with native path strings
// and fed to wide Windows calls.
std::wstring wide(const std::string& utf8) { return core::utf8_to_path(utf8).native(); }

// The line a program receives when started with the command.
std::vector<std::wstring> arguments_received(const InstallerCommand& command) {
    // The program quoted, then the parameters verbatim, as a started program sees them;
    // CommandLineToArgvW's split puts the program as element 0.
    return command_line_arguments(L"\"" + wide(command.program) + L"\" " + wide(command.parameters));
}

TEST(UpdatePackageOnWindows, WrittenToAPrivateFolderInTheUsersTemporaryFolder) {
    // The temporary folder must lie inside the test profile, so the package is written there and
    // not into another user's folder.
    const fs::path temporary = fs::temp_directory_path();
    EXPECT_NE(core::path_to_utf8(temporary).find(test::PROFILE_NAME), std::string::npos)
        << core::path_to_utf8(temporary);
    // "MZ" followed by 70000 filler bytes; read back after naming to show the content reaches the
    // final file intact.
    const std::string package = std::string("MZ") + std::string(70000, '\x01');

    core::Result<PackageFolder> folder = PackageFolder::create();
    ASSERT_TRUE(folder.ok()) << folder.error();
    test::write_bytes(folder->download_file(), package);
    const core::Result<fs::path> written = folder->name_package(PackageKind::Exe);
    ASSERT_TRUE(written.ok()) << written.error();
    // Appending "" and taking parent_path gives the temporary folder without a trailing separator
    // either way, so the package must sit exactly two levels down: temporary folder, private
    // folder, file.
    EXPECT_EQ(written->parent_path().parent_path(), (temporary / "").parent_path())
        << core::path_to_utf8(*written) << " in " << core::path_to_utf8(temporary);
    EXPECT_EQ(core::path_to_utf8(written->filename()), "vorn-agenda-update.exe");
    // rfind at position 0 tests a prefix: the private folder's name starts with
    // "vorn-agenda-update-" and its rest is not checked.
    EXPECT_EQ(core::path_to_utf8(written->parent_path().filename()).rfind("vorn-agenda-update-", 0), 0u);
    EXPECT_EQ(test::read_bytes(*written), package);

    // The installer's program is that file, by its wide-character name.
    const InstallerCommand command = installer_command(*written, PackageKind::Exe, InstallSettings{});
    EXPECT_EQ(wide(command.program), written->native());
    // GetFileAttributesW succeeds only if the wide program name names an existing file.
    EXPECT_NE(GetFileAttributesW(wide(command.program).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(UpdateInstallerOnWindows, ExeParametersReadBackAsTheirArguments) {
    // The path need not exist; only the command's text is checked here.
    const fs::path package = fs::temp_directory_path() / "vorn-agenda-update-1" / "vorn-agenda-update.exe";
    struct Case {
        const char* name;
        std::vector<std::string> program_args;
    };
    const Case cases[] = {
        {"none", {}},
        {"a link and words", {"vorn-agenda://open?path=/agenda/", "two words"}},
        {"an argument cannot add an option", {"x\" /D=C:\\evil"}},
        {"backslashes before quotation marks", {"C:\\Users\\Łukasz é 张\\", "\\\"", "a\\\\\"b"}},
        {"empty arguments keep their place", {"", "x", ""}},
        {"tabs and spaces", {"\tpadded ", "张 伟"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallSettings settings;
        settings.program_args = c.program_args;
        settings.installer_args = {"/NCRC"};
        const InstallerCommand command = exe_installer_command(package, settings);
        // Order expected: the program, the fixed options, each program argument as one element
        // (the quotation-mark case must not turn into an extra /D option), then the installer
        // arguments.
        std::vector<std::wstring> expected = {package.native(), L"/P", L"/UPDATE", L"/R", L"/ARGS"};
        for (const std::string& argument : c.program_args) expected.push_back(wide(argument));
        expected.push_back(L"/NCRC");
        EXPECT_EQ(arguments_received(command), expected) << command.parameters;
    }
}

TEST(UpdateInstallerOnWindows, MsiPackageIsOneArgument) {
    const fs::path package = fs::temp_directory_path() / "vorn-agenda-update-2" / "vorn-agenda-update.msi";
    InstallSettings settings;
    settings.relaunch = false;
    settings.mode = InstallSettings::Mode::Quiet;
    // No relaunch and quiet mode, which the expected /quiet and /promptrestart arguments reflect.
    const InstallerCommand command = installer_command(package, PackageKind::Msi, settings);

    // msiexec from the system folder, read from SYSTEMROOT.
    wchar_t system_root[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"SYSTEMROOT", system_root, MAX_PATH), 0u);
    EXPECT_EQ(wide(command.program), std::wstring(system_root) + L"\\System32\\msiexec.exe");
    // The package path must come back as a single argument after /i.
    EXPECT_EQ(arguments_received(command),
              (std::vector<std::wstring>{wide(command.program), L"/i", package.native(), L"/quiet",
                                         L"/promptrestart"}));
}

// ShellExecuteW answers a number above 32 for a start, and an error code of
// 32 or less otherwise.
TEST(UpdateInstallerOnWindows, StartedThroughTheShellAndAMissingOneReported) {
    test::ScratchDir folder;
    test::ScratchDir markers;
    const fs::path installer = folder / "vorn-agenda-update.exe";
    // The marker program copied under the installer's name, so starting the installer runs it with
    // the marker path as its one argument.
    ASSERT_TRUE(test::place_marker_program(folder.path(), installer.filename().native()));
    const fs::path marker = markers / "installer-started";

    const core::Status started =
        start_installer({core::path_to_utf8(installer), core::windows_command_line({core::path_to_utf8(marker)})});
    ASSERT_TRUE(started.ok()) << started.error();
    const std::optional<std::wstring> ran = test::wait_for_marker(marker);
    ASSERT_TRUE(ran.has_value()) << "the installer did not run";
    // The marker holds the path of the copy that ran, which must be the installer's own path.
    EXPECT_EQ(*ran, installer.native());

    // A program that does not exist must fail with the system's message for ERROR_FILE_NOT_FOUND.
    const core::Status missing = start_installer({core::path_to_utf8(folder / "missing.exe"), ""});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), std::system_category().message(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace vorn::net
