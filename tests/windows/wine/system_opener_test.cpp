// The system opener's start of a program: the program of the given folder,
// by its full path, never one of that name that a search would find first
// (the working directory, then the folders of PATH). The program started is
// the marker program, which writes which copy of it ran.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/environment_text.h"
#include "core/utf8_path.h"
#include "core/windows_text.h"
#include "framework/system_opener.h"
#include "marker_program.h"
#include "support/scratch_dir.h"

namespace vorn::fw {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* PROGRAM = L"vorn-started.exe";

class CurrentDirectory {
public:
    explicit CurrentDirectory(const fs::path& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
    ~CurrentDirectory() {
        std::error_code ignored;
        fs::current_path(saved_, ignored);
    }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    fs::path saved_;
};

// Where a search for the program's name looks before the system folders.
enum class SearchPlace { WorkingDirectory, PathFolder, Both };

// Copies of the program where a search for its name would find them: the
// working directory, a folder put first on PATH, for the length of a test.
class CopiesFoundBySearch {
public:
    explicit CopiesFoundBySearch(SearchPlace place) {
        if (place != SearchPlace::PathFolder) {
            placed_ = placed_ && test::place_marker_program(working_.path(), PROGRAM);
            directory_.emplace(working_.path());
        }
        if (place != SearchPlace::WorkingDirectory) {
            placed_ = placed_ && test::place_marker_program(on_path_.path(), PROGRAM);
            path_.emplace("PATH",
                          core::path_to_utf8(on_path_.path()) + ";" + core::environment_text("PATH").value_or(""));
        }
    }
    bool placed() const { return placed_; }

private:
    test::ScratchDir working_;
    test::ScratchDir on_path_;
    bool placed_ = true;
    std::optional<CurrentDirectory> directory_;
    std::optional<test::EnvVar> path_;
};

std::string marker_command_line(const fs::path& marker) {
    return core::windows_command_line({"vorn-started", core::path_to_utf8(marker)});
}

TEST(StartDetached, TheProgramOfTheGivenFolderRunsNotOneFoundBySearch) {
    struct Case {
        const char* name;
        SearchPlace elsewhere;
    };
    const Case cases[] = {
        {"another copy in the working directory", SearchPlace::WorkingDirectory},
        {"another copy in a folder of PATH", SearchPlace::PathFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir given;
        test::ScratchDir markers;
        ASSERT_TRUE(test::place_marker_program(given.path(), PROGRAM));
        CopiesFoundBySearch elsewhere(c.elsewhere);
        ASSERT_TRUE(elsewhere.placed());

        const fs::path marker = markers / "started";
        const core::Status started = start_detached(given.path().native(), PROGRAM, marker_command_line(marker));
        ASSERT_TRUE(started.ok()) << started.error();
        const std::optional<std::wstring> ran = test::wait_for_marker(marker);
        ASSERT_TRUE(ran.has_value()) << "no copy of the program ran";
        EXPECT_EQ(*ran, (given.path() / PROGRAM).native());
    }
}

TEST(StartDetached, NothingStartsWithoutTheProgramOfTheGivenFolder) {
    test::ScratchDir with_program;
    test::ScratchDir without_program;
    test::ScratchDir markers;
    ASSERT_TRUE(test::place_marker_program(with_program.path(), PROGRAM));
    CopiesFoundBySearch elsewhere(SearchPlace::Both);
    ASSERT_TRUE(elsewhere.placed());
    const std::string line = marker_command_line(markers / "started");
    struct Case {
        const char* name;
        std::optional<std::wstring> folder;
        std::string command_line;
    };
    const Case cases[] = {
        {"a folder without the program, which a search would find elsewhere", without_program.path().native(), line},
        {"no folder", std::nullopt, line},
        {"a command line that is not UTF-8", with_program.path().native(), "vorn-started \xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(start_detached(c.folder, PROGRAM, c.command_line).ok());
    }
}

}  // namespace
}  // namespace vorn::fw
