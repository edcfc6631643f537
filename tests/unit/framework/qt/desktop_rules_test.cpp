// Menu accelerators, notification markup and the PATH search of the system
// opener.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "framework/qt/accelerator.h"
#include "framework/qt/desktop_text.h"
#include "support/scratch_dir.h"

namespace vorn::test {
namespace {

// CmdOrCtrl and CommandOrControl become Ctrl, matched regardless of case, and the key is
// upper-cased. Super becomes Meta, Option becomes Alt, and Plus becomes "+". Refused: an empty or
// missing key, a lone modifier, a repeated modifier, an unknown modifier, a key of several
// letters, F0, F25, F01 with its leading zero, and a non-ASCII key.
TEST(AcceleratorTest, FrameworkNotationToQtText) {
    struct Case {
        const char* accelerator;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"CmdOrCtrl+Shift+H", "Ctrl+Shift+H"},
        {"CmdOrCtrl+,", "Ctrl+,"},
        {"CmdOrCtrl+=", "Ctrl+="},
        {"CmdOrCtrl+-", "Ctrl+-"},
        {"CmdOrCtrl+0", "Ctrl+0"},
        {"cmdorctrl+r", "Ctrl+R"},
        {"CommandOrControl+Plus", "Ctrl++"},
        {"Alt+Shift+F4", "Alt+Shift+F4"},
        {"Super+Space", "Meta+Space"},
        {"Option+ArrowLeft", "Alt+Left"},
        {"F11", "F11"},
        {"Ctrl+PageDown", "Ctrl+PgDown"},
        {"Shift+Escape", "Shift+Esc"},
        {"", std::nullopt},
        {"CmdOrCtrl+", std::nullopt},
        {"CmdOrCtrl", std::nullopt},
        {"Ctrl+Control+A", std::nullopt},  // the same modifier twice
        {"Hyper+A", std::nullopt},
        {"Ctrl+AB", std::nullopt},
        {"Ctrl+F25", std::nullopt},
        {"Ctrl+F0", std::nullopt},
        {"Ctrl+F01", std::nullopt},
        {"Ctrl+é", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accelerator);
        EXPECT_EQ(fw::accelerator_to_portable_text(c.accelerator), c.text);
    }
}

TEST(NotificationMarkupTest, EscapesTheFiveMarkupCharacters) {
    EXPECT_EQ(fw::escape_notification_markup("3 <b>nouveaux</b> & \"réunion\" d'équipe"),
              "3 &lt;b&gt;nouveaux&lt;/b&gt; &amp; &quot;réunion&quot; d&apos;équipe");
    // Line breaks are not markup and are left as they are.
    EXPECT_EQ(fw::escape_notification_markup("Ouvrez VORN\npour rejoindre"), "Ouvrez VORN\npour rejoindre");
}

// The flag says whether the notification server reads markup. Without it the body is passed
// through unchanged.
TEST(NotificationMarkupTest, BodyEscapedOnlyForAServerThatReadsMarkup) {
    const std::string body = "<b>Alice</b> & Cie\nOuvrez VORN pour rejoindre ou refuser.";
    EXPECT_EQ(fw::notification_body(body, true), "&lt;b&gt;Alice&lt;/b&gt; &amp; Cie\nOuvrez VORN pour rejoindre ou refuser.");
    EXPECT_EQ(fw::notification_body(body, false), body);
}

TEST(FindOnPathTest, FirstExecutableFileInAbsoluteEntries) {
    ScratchDir dir;
    write_bytes(dir / "plain/xdg-open", "#!/bin/sh\n");  // not executable
    write_bytes(dir / "exec/xdg-open", "#!/bin/sh\n");
    write_bytes(dir / "later/xdg-open", "#!/bin/sh\n");
    ::chmod((dir / "exec/xdg-open").c_str(), 0755);
    ::chmod((dir / "later/xdg-open").c_str(), 0755);
    std::filesystem::create_directories(dir / "folder/xdg-open");  // a directory
    const std::string base = dir.path().string();
    // The entries, in order, are a relative one (skipped), a folder holding a directory named
    // xdg-open, an empty entry, one with a non-executable file, and then the first executable.
    // "later" is never reached.
    const std::string path = "relative:" + base + "/folder::" + base + "/plain:" + base + "/exec:" + base + "/later";
    EXPECT_EQ(fw::find_on_path("xdg-open", path), dir / "exec/xdg-open");
    // An empty PATH finds nothing.
    EXPECT_FALSE(fw::find_on_path("xdg-open", "").has_value());
    EXPECT_FALSE(fw::find_on_path("xdg-open", base + "/plain").has_value());
    // A name containing a separator is not looked up under the entries, even though base +
    // "/exec/xdg-open" exists and is executable.
    EXPECT_FALSE(fw::find_on_path("exec/xdg-open", base).has_value());
}

TEST(FindOnPathTest, RelativeAndEmptyEntriesAreNeverSearched) {
    ScratchDir dir;
    write_bytes(dir / "xdg-open", "#!/bin/sh\n");
    ::chmod((dir / "xdg-open").c_str(), 0755);
    const std::filesystem::path previous = std::filesystem::current_path();
    // Working from the scratch folder, "." or an empty entry would find the executable if either
    // were searched. The working directory is restored afterwards, because EXPECT does not stop
    // the test.
    std::filesystem::current_path(dir.path());
    EXPECT_FALSE(fw::find_on_path("xdg-open", ":.:").has_value());
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace vorn::test
