/*
 * Tests for write_settings_text, save_settings, replace_after_move and the clock conversions.
 * Written text is compared byte for byte with fixed documents and read back through read_settings,
 * including 3000 settings drawn from a seeded generator. The save tests run in a fresh scratch
 * directory through the TempDir fixture. They check the settings file, the temporary file
 * SETTINGS_TMP_FILE, and the message returned for each failure: an unusable directory, a temporary
 * file that cannot be created, a refused replacement, or a non-finite number. replace_after_move
 * gets a counting stub for its rename, and the clock functions get boundary values.
 */
#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "shell/settings.h"
#include "support/scratch_dir.h"

namespace vorn::shell {
namespace {

namespace fs = std::filesystem;

// Exact output for Settings{}: two-space indent, doubles always with a fraction, and no newline
// after the closing brace.
const std::string DEFAULT_FILE =
    "{\n"
    "  \"version\": 1,\n"
    "  \"active\": \"\",\n"
    "  \"auto_open\": true,\n"
    "  \"servers\": [],\n"
    "  \"window\": {\n"
    "    \"width\": 1440.0,\n"
    "    \"height\": 920.0,\n"
    "    \"maximized\": false,\n"
    "    \"zoom\": 1.0\n"
    "  }\n"
    "}";

// Opened in binary mode so the bytes, line ends included, are compared exactly as written.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// trunc replaces any earlier content, so a shorter write leaves no old bytes behind.
void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// root is a reference into scratch, so scratch must stay declared first to be built before root
// binds to it.
class TempDir : public testing::Test {
protected:
    test::ScratchDir scratch;
    const fs::path& root = scratch.path();
};

TEST(WriteSettings, DefaultSettingsGiveTheDefaultFile) { EXPECT_EQ(write_settings_text(Settings{}), DEFAULT_FILE); }

// The label mixes a quote, a line feed, a tab, a backslash, control 0x01 and a slash, to check
// which of them get escaped.
TEST(WriteSettings, ServersEscapesAndAccentedLetters) {
    Settings s;
    s.active = "https://b.example:8443/";
    s.auto_open = false;
    s.servers = {
        {"https://a.example/", "Coll\u00E8ge \"Nord\"\n\tb\\\x01/", 1718000000, 42, 18446744073709551615u},
        {"https://b.example:8443/", "", 0, 0, 0},
    };
    // 800.5 and 1.1 come out as 800.5 and 1.1, and the read-back comparison shows they return as
    // the same doubles.
    s.window = {1200.0, 800.5, true, 1.1};
    const std::string expected =
        "{\n"
        "  \"version\": 1,\n"
        "  \"active\": \"https://b.example:8443/\",\n"
        "  \"auto_open\": false,\n"
        "  \"servers\": [\n"
        "    {\n"
        "      \"url\": \"https://a.example/\",\n"
        "      \"label\": \"Coll\u00E8ge \\\"Nord\\\"\\n\\tb\\\\\\u0001/\",\n"
        "      \"last_ok\": 1718000000,\n"
        "      \"last_latency_ms\": 42,\n"
        "      \"last_opened\": 18446744073709551615\n"
        "    },\n"
        "    {\n"
        "      \"url\": \"https://b.example:8443/\",\n"
        "      \"label\": \"\",\n"
        "      \"last_ok\": 0,\n"
        "      \"last_latency_ms\": 0,\n"
        "      \"last_opened\": 0\n"
        "    }\n"
        "  ],\n"
        "  \"window\": {\n"
        "    \"width\": 1200.0,\n"
        "    \"height\": 800.5,\n"
        "    \"maximized\": true,\n"
        "    \"zoom\": 1.1\n"
        "  }\n"
        "}";
    const std::string text = write_settings_text(s);
    EXPECT_EQ(text, expected);
    const auto back = read_settings(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
}

TEST(WriteSettings, IntegerWidthIsWrittenBackWithAFraction) {
    // Integers given for doubles are written back with ".0", as in the default file.
    const auto read = read_settings(R"({"version":1,"window":{"width":1200,"height":800}})");
    ASSERT_TRUE(read);
    const std::string text = write_settings_text(*read);
    EXPECT_NE(text.find("\"width\": 1200.0,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"height\": 800.0,\n"), std::string::npos) << text;
}

TEST(WriteSettings, UnknownMembersVanishAndMissingVersionStays0) {
    const auto read = read_settings(R"({"extra":[1,2],"servers":[{"url":"https://a/","note":"x"}]})");
    ASSERT_TRUE(read);
    const std::string text = write_settings_text(*read);
    EXPECT_EQ(text.find("extra"), std::string::npos);
    EXPECT_EQ(text.find("note"), std::string::npos);
    // rfind at position 0 tests for a prefix: a missing version reads as 0 and is written as 0,
    // not as the default 1.
    EXPECT_EQ(text.rfind("{\n  \"version\": 0,\n", 0), 0u) << text;
}

// Any settings with finite numbers, written and read back, give the same settings.
TEST(WriteSettings, WrittenFileReadsBackEqual) {
    // The fixed seed 7 makes every run draw the same 3000 settings.
    std::mt19937_64 random(7);
    // Case 0 is any bit pattern, NaN, infinities and subnormals included. Case 1 is a ratio whose
    // odd denominator is never zero. Case 2 is a signed integer shifted by 0 to 63. Case 3 is a
    // power of two from 2^-1074 (0 - 1074) to 2^1023 (2097 - 1074).
    const auto odd_double = [&] {
        switch (random() % 4) {
            case 0: return std::bit_cast<double>(random());
            case 1: return static_cast<double>(random()) / static_cast<double>(random() | 1);
            case 2: return static_cast<double>(static_cast<std::int64_t>(random()) >> (random() % 64));
            default: return std::ldexp(1.0, static_cast<int>(random() % 2098) - 1074);
        }
    };
    // Builds 0 to 11 code points, each appended as UTF-8.
    const auto odd_text = [&] {
        std::string text;
        const std::size_t length = random() % 12;
        for (std::size_t i = 0; i < length; ++i) {
            // The pool holds NUL and other control characters, the quote, the backslash, U+2028,
            // the byte-order mark, and U+1F600, which needs a surrogate pair if escaped.
            static const char32_t pool[] = {0x00, 0x01, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1F, '"', '\\', '/', 'a',
                                            0x7F, 0xE9, 0x2028, 0xFEFF, 0x1F600};
            const char32_t c = pool[random() % std::size(pool)];
            if (c < 0x80) {
                text.push_back(static_cast<char>(c));
            } else if (c == 0xE9) {
                text += "\u00E9";
            } else if (c == 0x2028) {
                text += "\u2028";
            } else if (c == 0xFEFF) {
                text += "\uFEFF";
            } else {
                text += "\U0001F600";
            }
        }
        return text;
    };
    for (int i = 0; i < 3000; ++i) {
        Settings s;
        s.version = static_cast<std::uint32_t>(random());
        s.active = odd_text();
        s.auto_open = random() % 2 == 0;
        const std::size_t count = random() % 4;
        for (std::size_t k = 0; k < count; ++k) {
            // last_latency_ms is shifted right by 0 to 63 bits so that small and large values both
            // occur. last_opened is 0, 1 or 2.
            s.servers.push_back({odd_text(), odd_text(), random(), random() >> (random() % 64), random() % 3});
        }
        s.window = {odd_double(), odd_double(), random() % 2 == 0, odd_double()};
        // Only finite settings are written here. Non-finite ones are refused by save_settings, as
        // NonFiniteNumbersAreNeverWritten shows.
        if (!std::isfinite(s.window.width) || !std::isfinite(s.window.height) || !std::isfinite(s.window.zoom)) continue;

        const std::string text = write_settings_text(s);
        const auto back = read_settings(text);
        ASSERT_TRUE(back) << text;
        ASSERT_EQ(*back, s) << text;
        // operator== treats -0 and 0 as equal, so the sign of width is checked separately.
        EXPECT_EQ(std::signbit(back->window.width), std::signbit(s.window.width)) << text;
    }
}

using SaveSettings = TempDir;

TEST_F(SaveSettings, CreatesTheDirectoryAndWritesTheFile) {
    // Neither a nor b exists yet, so save_settings must create every missing level.
    const fs::path dir = root / "a" / "b" / "app.vorn.agenda";
    Settings s;
    s.servers = {{"https://a.example/", "A", 1, 2, 3}};
    s.active = "https://a.example/";

    ASSERT_TRUE(save_settings(dir, s).ok());
    EXPECT_EQ(read_file(dir / SETTINGS_FILE), write_settings_text(s));
    // A successful save leaves no temporary file behind.
    EXPECT_FALSE(fs::exists(dir / SETTINGS_TMP_FILE));

    // A second save replaces the file (and truncates a longer one).
    ASSERT_TRUE(save_settings(dir, Settings{}).ok());
    EXPECT_EQ(read_file(dir / SETTINGS_FILE), DEFAULT_FILE);
}

TEST_F(SaveSettings, RefusedRenameLeavesTheCompleteTemporaryFile) {
    const fs::path dir = root / "config";
    // A non-empty directory at the settings path makes the replacement fail after the temporary
    // file is written.
    fs::create_directories(dir / SETTINGS_FILE / "inside");  // a non-empty directory cannot be replaced
    // The 5000 stale bytes are longer than the new text, so the check below also shows the
    // temporary file was truncated.
    write_file(dir / SETTINGS_TMP_FILE, std::string(5000, 'x'));  // left over by an earlier failed save
    Settings s;
    s.active = "https://new.example/";

    const auto status = save_settings(dir, s);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "Configuration non enregistrable.");
    EXPECT_EQ(read_file(dir / SETTINGS_TMP_FILE), write_settings_text(s));
    EXPECT_TRUE(fs::is_directory(dir / SETTINGS_FILE / "inside"));

    // Once the settings file can be replaced, the next save replaces both.
    fs::remove_all(dir / SETTINGS_FILE);
    ASSERT_TRUE(save_settings(dir, s).ok());
    EXPECT_EQ(read_file(dir / SETTINGS_FILE), write_settings_text(s));
    EXPECT_FALSE(fs::exists(dir / SETTINGS_TMP_FILE));
}

#ifndef _WIN32
struct LinkCase {
    const char* what;
    const char* target;  // relative to the configuration directory
    bool target_exists;
};

// Across all three cases, the link at the temporary path is removed rather than followed, and no
// file it points to is written or created.
TEST_F(SaveSettings, ALinkAtTheTemporaryPathIsReplacedNeverWrittenThrough) {
    const std::vector<LinkCase> cases = {
        {"a link to another file", "../elsewhere.txt", true},
        {"a link to a file that does not exist", "../created.txt", false},
        {"a link to the settings file itself", "desktop-settings.json", true},
    };
    Settings s;
    s.active = "https://new.example/";
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = root / "config";
        // Each case starts over from an empty root.
        fs::remove_all(root);
        fs::create_directories(dir);
        write_file(dir / SETTINGS_FILE, DEFAULT_FILE);
        const fs::path target = dir / c.target;
        const std::string before = "contenu d’un autre fichier";
        // When the link points at the settings file, that file already holds DEFAULT_FILE and is
        // not overwritten.
        if (c.target_exists && target != dir / SETTINGS_FILE) write_file(target, before);
        fs::create_symlink(c.target, dir / SETTINGS_TMP_FILE);

        ASSERT_TRUE(save_settings(dir, s).ok());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / SETTINGS_FILE)));
        EXPECT_EQ(read_file(dir / SETTINGS_FILE), write_settings_text(s));
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / SETTINGS_TMP_FILE)));
        // In the third case the target is the settings file, which the save has just rewritten, so
        // the before-and-after check does not apply.
        if (target == dir / SETTINGS_FILE) continue;
        if (c.target_exists) {
            EXPECT_EQ(read_file(target), before);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        }
    }
}
#endif

TEST_F(SaveSettings, TemporaryFileThatCannotBeCreated) {
    const fs::path dir = root / "config";
    // A directory at the temporary path stops the temporary file from being created, and the
    // settings file must stay as it was.
    fs::create_directories(dir / SETTINGS_TMP_FILE);
    write_file(dir / SETTINGS_FILE, DEFAULT_FILE);
    Settings s;
    s.auto_open = false;

    const auto status = save_settings(dir, s);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "Configuration non enregistrable.");
    EXPECT_EQ(read_file(dir / SETTINGS_FILE), DEFAULT_FILE);
}

TEST_F(SaveSettings, DirectoryThatCannotBeCreated) {
    write_file(root / "file", "not a directory");
    // A path that is a regular file, and a path beneath one, both fail, and the file itself is
    // left unchanged.
    for (const fs::path& dir : {root / "file", root / "file" / "config"}) {
        const auto status = save_settings(dir, Settings{});
        ASSERT_FALSE(status.ok()) << dir;
        EXPECT_EQ(status.error(), "Répertoire de configuration indisponible.");
    }
    EXPECT_EQ(read_file(root / "file"), "not a directory");
}

TEST_F(SaveSettings, NonFiniteNumbersAreNeverWritten) {
    const fs::path dir = root / "config";
    fs::create_directories(dir);
    write_file(dir / SETTINGS_FILE, DEFAULT_FILE);
    for (const double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
        for (int member = 0; member < 3; ++member) {
            Settings s;
            (member == 0 ? s.window.width : member == 1 ? s.window.height : s.window.zoom) = bad;
            const auto status = save_settings(dir, s);
            ASSERT_FALSE(status.ok());
            EXPECT_EQ(status.error(), "Réglages non sérialisables.");
        }
    }
    // After all nine refusals, the old file is untouched and no temporary file is left.
    EXPECT_EQ(read_file(dir / SETTINGS_FILE), DEFAULT_FILE);
    EXPECT_FALSE(fs::exists(dir / SETTINGS_TMP_FILE));
}

TEST(ReplaceAfterMove, RenamesThroughAHandleOnlyAfterAccessDenied) {
    struct Case {
        const char* name;
        MoveOutcome move;
        bool rename_succeeds;
        bool rename_tried;
        bool replaced;
    };
    // A rename is tried once, and only after access_denied. moved succeeds without one, and
    // refused fails without one.
    const Case cases[] = {
        {"moved", MoveOutcome::moved, true, false, true},
        {"access denied, renamed", MoveOutcome::access_denied, true, true, true},
        {"access denied, rename refused", MoveOutcome::access_denied, false, true, false},
        {"another refusal is final", MoveOutcome::refused, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int renames = 0;
        const bool replaced = replace_after_move(c.move, [&] {
            ++renames;
            return c.rename_succeeds;
        });
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(renames, c.rename_tried ? 1 : 0);
    }
}

TEST(Clock, SecondsSinceTheUnixEpoch) {
    using namespace std::chrono;
    const system_clock::time_point epoch{};
    // Times before the epoch give 0 rather than wrapping around.
    EXPECT_EQ(unix_secs(epoch - seconds(1)), 0u);
    EXPECT_EQ(unix_secs(epoch - hours(24 * 365 * 30)), 0u);
    EXPECT_EQ(unix_secs(epoch), 0u);
    // Fractions are dropped: 1999 ms gives 1 second.
    EXPECT_EQ(unix_secs(epoch + milliseconds(1999)), 1u);
    EXPECT_EQ(unix_secs(epoch + seconds(1718000000)), 1718000000u);

    // now_secs must fall between two std::time readings taken around it.
    const auto before = static_cast<std::uint64_t>(std::time(nullptr));
    const auto now = now_secs();
    const auto after = static_cast<std::uint64_t>(std::time(nullptr));
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST(Clock, WindowsSystemTimeInUnixSeconds) {
    constexpr std::uint64_t epoch = 116444736000000000;  // 1970-01-01 in 100 ns since 1601
    struct Case {
        const char* name;
        std::uint64_t filetime;
        std::uint64_t seconds;
    };
    // The result is (filetime - epoch) / 10 000 000, and any value below epoch gives 0. For the
    // largest value, (18446744073709551615 - epoch) / 10^7 is 1833029933770.95…, which truncates
    // to 1833029933770.
    const Case cases[] = {
        {"1601", 0, 0},
        {"just before 1970", epoch - 1, 0},
        {"the epoch", epoch, 0},
        {"a tick short of a second", epoch + 9999999, 0},
        {"one second", epoch + 10000000, 1},
        {"a date in 2024, remainder dropped", epoch + 17180000009999999, 1718000000},
        {"the largest time", std::numeric_limits<std::uint64_t>::max(), 1833029933770},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filetime_to_unix_secs(c.filetime), c.seconds);
    }
}

}  // namespace
}  // namespace vorn::shell
