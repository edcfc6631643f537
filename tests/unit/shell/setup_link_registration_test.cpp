// The Linux registration of the vorn-agenda scheme: the desktop entry with a
// safely quoted Exec line and its icon, and the default handler in
// mimeapps.list.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/desktop_entry.h"
#include "shell/link_registration.h"
#include "support/scratch_dir.h"

namespace vorn::shell {
namespace {

namespace fs = std::filesystem;

// Reads an Exec value back the way a launcher does, independently of the
// writer: string-value escapes first, then field codes, then the quoting.
// Gives the arguments, with the field code %u kept as "%u".
std::optional<std::vector<std::string>> launcher_arguments(const std::string& value) {
    // The first pass undoes the desktop-entry string escapes \\, \s, \n, \t and \r. Any other
    // backslash pair is kept as both characters, so the quoting pass below still sees, for
    // example, \" as an escaped quote.
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            unescaped += value[i];
            continue;
        }
        // A lone backslash at the end makes the value unreadable.
        if (++i == value.size()) return std::nullopt;
        switch (value[i]) {
            case '\\': unescaped += '\\'; break;
            case 's': unescaped += ' '; break;
            case 'n': unescaped += '\n'; break;
            case 't': unescaped += '\t'; break;
            case 'r': unescaped += '\r'; break;
            default: unescaped += '\\'; unescaped += value[i];
        }
    }
    // The second pass splits the unescaped text into words, handling field codes and double
    // quotes.
    std::vector<std::string> args;
    std::string current;
    bool in_word = false;
    bool quoted = false;
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        char c = unescaped[i];
        // Field codes are handled before quoting, so %% gives one literal percent even inside
        // quotes. %u is accepted only outside quotes, where it stands for a whole argument.
        if (c == '%') {
            if (i + 1 == unescaped.size()) return std::nullopt;
            char code = unescaped[++i];
            if (code == '%') {
                current += '%';
            } else if (code == 'u' && !quoted) {
                current += "%u";
            } else {
                return std::nullopt;  // any other field code would be expanded
            }
            in_word = true;
            continue;
        }
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\') {
                if (i + 1 == unescaped.size()) return std::nullopt;
                char next = unescaped[++i];
                if (next != '"' && next != '`' && next != '$' && next != '\\') return std::nullopt;
                current += next;
            } else if (c == '`' || c == '$') {
                return std::nullopt;  // must be escaped inside quotes
            } else {
                current += c;
            }
            continue;
        }
        // A space ends a word only when one is open, so a run of spaces produces no empty
        // argument.
        if (c == ' ') {
            if (in_word) args.push_back(current);
            current.clear();
            in_word = false;
        } else if (c == '"') {
            quoted = true;
            in_word = true;
        } else {
            current += c;
            in_word = true;
        }
    }
    // An unclosed quote makes the whole value unreadable.
    if (quoted) return std::nullopt;
    if (in_word) args.push_back(current);
    return args;
}

// Each path, turned into an Exec argument and followed by " %u", must read back as exactly two
// arguments: the path, then %u. The paths cover spaces, percent signs, literal %u and %%f, quotes,
// backslashes, $ and backticks, shell characters, an attempt to close the quote and add an
// argument, and non-ASCII letters.
TEST(ExecArgument, OddPathsReadBackAsExactlyThePathThenTheLink) {
    const char* const paths[] = {
        "/usr/bin/vorn-agenda", "/opt/VORN Agenda/bin/vorn-agenda", "/tmp/100%/vorn", "/tmp/%u/vorn", "/home/o\"brien/vorn-agenda",
        "/tmp/a\\b/vorn", "/tmp/$HOME/vorn", "/tmp/`id`/vorn", "/tmp/50%u/vorn", "/tmp/%%f/vorn",
        "/tmp/x\" \"--inject/vorn", "/tmp/x\\\" --inject \\\"/vorn", "/tmp/it's;|&<>*?#~()/vorn",
        "/home/josé/Documents/vorn",
    };
    // Each path is copied into a std::string so that it can be passed to SCOPED_TRACE and to the
    // function under test.
    for (const std::string path : paths) {
        SCOPED_TRACE(path);
        auto argument = desktop_exec_argument(path);
        ASSERT_TRUE(argument);
        auto args = launcher_arguments(*argument + " %u");
        ASSERT_TRUE(args) << *argument;
        EXPECT_EQ(*args, (std::vector<std::string>{path, "%u"})) << *argument;
    }
}

// Quoted only when the path holds a reserved character: launchers that take
// the first word of Exec as it stands (xdg-open's generic mode) then find the
// program.
TEST(ExecArgument, ExactForms) {
    struct Case {
        const char* path;
        const char* argument;
    };
    // Quoting is triggered by space, ", \, $, `, ', <, >, ~, |, &, ;, *, ?, #, ( and ). Characters
    // such as = , + @ : [ ] { } ! and non-ASCII letters stay bare, while % is always doubled.
    // Escapes are layered: "/a\"b" gets the quote escape \" first, and then the string escape
    // doubles its backslash, giving \\" inside the quotes.
    const Case cases[] = {
        {"/usr/bin/vorn-agenda", "/usr/bin/vorn-agenda"},
        {"/home/josé/.local/bin/vorn-agenda", "/home/josé/.local/bin/vorn-agenda"},
        {"/opt/a=b,c+d@e:f[g]{h}!i/vorn", "/opt/a=b,c+d@e:f[g]{h}!i/vorn"},
        {"/a%b", "/a%%b"},
        {"/a b/c", "\"/a b/c\""},
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/a$b`c", "\"/a\\\\$b\\\\`c\""},
        {"/a b%c", "\"/a b%%c\""},
        {"/a'b", "\"/a'b\""},
        {"/a>b", "\"/a>b\""},
        {"/a<b", "\"/a<b\""},
        {"/a~b", "\"/a~b\""},
        {"/a|b", "\"/a|b\""},
        {"/a&b", "\"/a&b\""},
        {"/a;b", "\"/a;b\""},
        {"/a*b", "\"/a*b\""},
        {"/a?b", "\"/a?b\""},
        {"/a#b", "\"/a#b\""},
        {"/a(b)", "\"/a(b)\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(desktop_exec_argument(c.path), c.argument);
    }
}

// These inputs give nullopt: an empty path, a newline, a tab, DEL, the UTF-8 control U+0085, and a
// byte that is never valid UTF-8. The newline case would otherwise end the Exec line and start a
// new key.
TEST(ExecArgument, RefusesWhatAnEntryCannotHold) {
    EXPECT_EQ(desktop_exec_argument(""), std::nullopt);
    EXPECT_EQ(desktop_exec_argument("/tmp/a\nExec=/bin/sh"), std::nullopt);
    EXPECT_EQ(desktop_exec_argument("/tmp/a\tb"), std::nullopt);
    EXPECT_EQ(desktop_exec_argument("/tmp/\x7f"), std::nullopt);
    EXPECT_EQ(desktop_exec_argument("/tmp/\xc2\x85"), std::nullopt);  // U+0085
    EXPECT_EQ(desktop_exec_argument("/tmp/\xff"), std::nullopt);
}

// A visible launcher: the same entry as the installed one, so that it never
// hides that one; it names the icon and the windows' class.
TEST(DesktopEntry, ALauncherThatDeclaresTheSchemeHandler) {
    // The argument is put into Exec as given, followed by %u, which is where launchers place the
    // link; the rest of the entry is fixed text.
    EXPECT_EQ(desktop_entry_text("/usr/bin/vorn-agenda"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=VORN Agenda\n"
              "Exec=/usr/bin/vorn-agenda %u\n"
              "Icon=app.vorn.agenda\n"
              "Terminal=false\n"
              "Categories=Office;Calendar;\n"
              "MimeType=x-scheme-handler/vorn-agenda;\n"
              "StartupWMClass=app.vorn.agenda\n");
}

struct ListCase {
    const char* name;
    const char* before;
    const char* after;
};

TEST(Mimeapps, SetsOnlyOurDefault) {
    // The group is appended when missing, after a blank line only if text comes before it. The key
    // is inserted after the group's last key line, ahead of trailing blank or comment lines. An
    // existing key, even with spaces around "=", is replaced in place, and later repeats of it are
    // dropped. Similar keys, comments and the same key in other groups stay, and a missing final
    // line break is added.
    const ListCase cases[] = {
        {"Empty", "", "[Default Applications]\nx-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\n"},
        {"OtherGroupsOnly", "[Added Associations]\ntext/html=firefox.desktop;\n",
         "[Added Associations]\ntext/html=firefox.desktop;\n\n[Default Applications]\n"
         "x-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\n"},
        {"InsertedAtTheEndOfTheGroupsEntries",
         "# mine\n[Default Applications]\ntext/html=firefox.desktop\n\n# next\n[Removed Associations]\n"
         "image/png=gimp.desktop;\n",
         "# mine\n[Default Applications]\ntext/html=firefox.desktop\n"
         "x-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\n\n# next\n[Removed Associations]\n"
         "image/png=gimp.desktop;\n"},
        {"EmptyGroup", "[Default Applications]\n[Added Associations]\nx=y\n",
         "[Default Applications]\nx-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\n"
         "[Added Associations]\nx=y\n"},
        {"ReplacedInPlace",
         "[Default Applications]\na=1\nx-scheme-handler/vorn-agenda = old.desktop\nb=2\n",
         "[Default Applications]\na=1\nx-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\nb=2\n"},
        {"RepeatedKeyKeptOnce",
         "[Default Applications]\nx-scheme-handler/vorn-agenda=a.desktop\nc=3\n"
         "x-scheme-handler/vorn-agenda=b.desktop\n",
         "[Default Applications]\nx-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\nc=3\n"},
        {"SameKeyInOtherGroupsKept",
         "[Added Associations]\nx-scheme-handler/vorn-agenda=other.desktop;\n",
         "[Added Associations]\nx-scheme-handler/vorn-agenda=other.desktop;\n\n[Default Applications]\n"
         "x-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\n"},
        {"LookalikeKeysKept",
         "[Default Applications]\nx-scheme-handler/vorn-agenda2=z.desktop\n"
         "# x-scheme-handler/vorn-agenda=commented.desktop\n",
         "[Default Applications]\nx-scheme-handler/vorn-agenda2=z.desktop\n"
         "x-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\n"
         "# x-scheme-handler/vorn-agenda=commented.desktop\n"},
        {"NoFinalLineBreak", "[Default Applications]\ntext/html=f.desktop",
         "[Default Applications]\ntext/html=f.desktop\nx-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\n"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(with_default_scheme_handler(c.before), c.after);
        // Applying it again changes nothing.
        EXPECT_EQ(with_default_scheme_handler(c.after), c.after);
    }
}

class RegistrationFilesTest : public ::testing::Test {
protected:
    test::ScratchDir dir;
    // The string starts with the eight-byte PNG signature, taken with an explicit length, followed
    // by text.
    const std::string icon_png = std::string("\x89PNG\r\n\x1a\n", 8) + "the application icon";
    // The fields are the data home, the config home, an executable path containing a space (so its
    // Exec argument is quoted), and the icon bytes.
    LinkRegistrationPlaces places{dir / "data", dir / "config", "/opt/VORN Agenda/vorn-agenda", icon_png};
    fs::path entry() const { return dir / "data" / "applications" / "app.vorn.agenda.desktop"; }
    fs::path icon() const { return dir / "data" / "icons" / "hicolor" / "256x256" / "apps" / "app.vorn.agenda.png"; }
    fs::path list() const { return dir / "config" / "mimeapps.list"; }
};

TEST_F(RegistrationFilesTest, CreatesBothFilesAndTheirFolders) {
    ASSERT_TRUE(register_link_scheme_in(places));
    // The expected entry is built from the already-quoted argument, because desktop_entry_text
    // takes the Exec argument, not the raw path.
    EXPECT_EQ(test::read_bytes(entry()), desktop_entry_text("\"/opt/VORN Agenda/vorn-agenda\""));
    EXPECT_EQ(test::read_bytes(list()),
              "[Default Applications]\nx-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\n");
    EXPECT_EQ(test::read_bytes(icon()), icon_png);
    // No .tmp sibling is left next to the entry, the list or the icon after a successful
    // registration.
    EXPECT_FALSE(fs::exists(dir / "config" / "mimeapps.list.tmp"));
    EXPECT_FALSE(fs::exists(dir / "data" / "applications" / "app.vorn.agenda.desktop.tmp"));
    EXPECT_FALSE(fs::exists(icon().string() + ".tmp"));
}

// The icon is written where it is missing or different, and left alone
// (the same file, untouched) where it already holds the same bytes, as
// after an installation for the current user.
TEST_F(RegistrationFilesTest, WritesTheIconOnlyWhenMissingOrDifferent) {
    struct Case {
        const char* name;
        std::optional<std::string> before;  // nullopt: no file
        bool replaced;
    };
    const Case cases[] = {
        {"missing", std::nullopt, true},
        {"different", std::string("an older icon"), true},
        {"empty", std::string(), true},
        {"the same bytes", icon_png, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty data home, so only the icon written by that case is
        // present.
        fs::remove_all(dir / "data");
        struct stat before {};
        if (c.before) {
            test::write_bytes(icon(), *c.before);
            ASSERT_EQ(::stat(icon().c_str(), &before), 0);
        }
        ASSERT_TRUE(register_link_scheme_in(places));
        EXPECT_EQ(test::read_bytes(icon()), icon_png);
        struct stat after {};
        ASSERT_EQ(::stat(icon().c_str(), &after), 0);
        if (c.before) {
            // A new inode means the file was replaced rather than kept. The empty icon counts as
            // different, so it is replaced; only identical bytes keep the same inode.
            EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
        }
    }
}

TEST_F(RegistrationFilesTest, WithoutAnIconNoneIsWritten) {
    // With an empty icon, no icons folder is created at all, while the entry is still written.
    places.icon_png = {};
    ASSERT_TRUE(register_link_scheme_in(places));
    EXPECT_TRUE(fs::exists(entry()));
    EXPECT_FALSE(fs::exists(dir / "data" / "icons"));
}

// The old entry is overwritten entirely. In the user's list only the scheme key changes: other
// keys and groups stay, and the 0600 mode set below must survive the rewrite.
TEST_F(RegistrationFilesTest, ReplacesAnOlderEntryAndKeepsTheUsersList) {
    test::write_bytes(entry(), "[Desktop Entry]\nExec=/old/path %u\n");
    const std::string users =
        "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/vorn-agenda=old.desktop\n\n"
        "[Added Associations]\napplication/pdf=evince.desktop;okular.desktop;\n";
    test::write_bytes(list(), users);
    ::chmod(list().c_str(), 0600);

    ASSERT_TRUE(register_link_scheme_in(places));

    EXPECT_EQ(test::read_bytes(entry()), desktop_entry_text("\"/opt/VORN Agenda/vorn-agenda\""));
    EXPECT_EQ(test::read_bytes(list()),
              "[Default Applications]\ntext/html=firefox.desktop\n"
              "x-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\n\n"
              "[Added Associations]\napplication/pdf=evince.desktop;okular.desktop;\n");
    EXPECT_EQ(fs::status(list()).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
}

// When mimeapps.list is a symlink, the edit goes into the file it points to, and the link itself
// is kept.
TEST_F(RegistrationFilesTest, EditsALinkedListWhereItLives) {
    const fs::path real = dir / "dotfiles" / "mimeapps.list";
    test::write_bytes(real, "[Added Associations]\nx=y\n");
    fs::create_directories(list().parent_path());
    fs::create_symlink(real, list());

    ASSERT_TRUE(register_link_scheme_in(places));

    EXPECT_TRUE(fs::is_symlink(list()));
    EXPECT_EQ(test::read_bytes(real),
              "[Added Associations]\nx=y\n\n[Default Applications]\n"
              "x-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\n");
}

// A folder at the list's path cannot be read, so registration returns false and leaves that folder
// as it is. The entry written before it stays, which shows that the entry is written before the
// list.
TEST_F(RegistrationFilesTest, AListThatCannotBeReadIsLeftAlone) {
    fs::create_directories(list());  // a folder where the list should be
    EXPECT_FALSE(register_link_scheme_in(places));
    EXPECT_TRUE(fs::is_directory(list()));
    EXPECT_TRUE(fs::exists(entry()));  // the first write had succeeded
}

// With the data home being a plain file, the entry write fails first, and the list is never
// created.
TEST_F(RegistrationFilesTest, FirstFailureEndsTheRegistration) {
    test::write_bytes(dir / "data", "not a folder");
    EXPECT_FALSE(register_link_scheme_in(places));
    EXPECT_FALSE(fs::exists(list()));
}

// A symlink already sitting at a .tmp path is removed and replaced by a regular file, and its
// target is never written. When the link points at the list itself, the list simply ends with the
// normal edit.
TEST_F(RegistrationFilesTest, ALinkAtATemporaryPathIsReplacedNeverWrittenThrough) {
    struct Case {
        const char* what;
        fs::path temporary;
        fs::path target;
        bool target_exists;
    };
    const fs::path elsewhere = dir / "elsewhere.txt";
    const std::vector<Case> cases = {
        {"the entry's, to another file", dir / "data" / "applications" / "app.vorn.agenda.desktop.tmp", elsewhere, true},
        {"the entry's, to a file that does not exist", dir / "data" / "applications" / "app.vorn.agenda.desktop.tmp",
         elsewhere, false},
        {"the list's, to another file", dir / "config" / "mimeapps.list.tmp", elsewhere, true},
        {"the list's, to a file that does not exist", dir / "config" / "mimeapps.list.tmp", elsewhere, false},
        {"the list's, to the list itself", dir / "config" / "mimeapps.list.tmp", dir / "config" / "mimeapps.list",
         true},
    };
    const std::string before = "[Added Associations]\nx=y\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "data");
        fs::remove_all(dir / "config");
        fs::remove(elsewhere);
        if (c.target_exists) test::write_bytes(c.target, before);
        fs::create_directories(c.temporary.parent_path());
        fs::create_symlink(c.target, c.temporary);

        ASSERT_TRUE(register_link_scheme_in(places));

        // symlink_status is used so that a dangling link would still count as existing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.temporary)));
        EXPECT_EQ(test::read_bytes(entry()), desktop_entry_text("\"/opt/VORN Agenda/vorn-agenda\""));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(list())));
        if (c.target == list()) {
            EXPECT_EQ(test::read_bytes(list()), with_default_scheme_handler(before));
        } else if (c.target_exists) {
            EXPECT_EQ(test::read_bytes(c.target), before);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(c.target)));
        }
    }
}

// A newline in the executable path makes desktop_exec_argument refuse it, and that check comes
// before any write, so neither the entry nor the list appears.
TEST_F(RegistrationFilesTest, AnExecutablePathThatCannotBeWrittenRegistersNothing) {
    places.executable = "/tmp/evil\nMimeType=text/html;";
    EXPECT_FALSE(register_link_scheme_in(places));
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_FALSE(fs::exists(list()));
}

}  // namespace
}  // namespace vorn::shell
