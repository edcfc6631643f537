// The settings that start-up makes live from the settings file and the two
// older seeds, server-url.txt and VORN_APP_URL.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/settings.h"
#include "shell/startup_settings.h"
#include "support/scratch_dir.h"

namespace vorn::shell {
namespace {

using Text = std::optional<std::string>;

// Only url and label are set; the other members keep the values a default-constructed
// ServerProfile gives them, which is what seeded and bare saved servers are expected to carry.
ServerProfile server(std::string url, std::string label = {}) {
    ServerProfile profile;
    profile.url = std::move(url);
    profile.label = std::move(label);
    return profile;
}

// One start-up scenario: the three source texts, where nullopt means the source is absent, then
// the servers, active URL and window that must come out, and whether each seed source must be
// asked exactly once (true) or never (false).
struct Case {
    const char* name;
    Text settings_file;
    Text server_url_file;
    Text app_url_env;
    std::vector<ServerProfile> servers;
    std::string active;
    WindowState window;
    bool file_read;  // server-url.txt asked for
    bool env_read;   // VORN_APP_URL asked for
};

// The arguments come in the order width, height, zoom, maximized, but WindowState is filled as
// width, height, maximized, zoom; for example window(7680.0, 640.0, 0.5, true) gives {7680, 640,
// true, 0.5}.
WindowState window(double width, double height, double zoom, bool maximized = false) {
    return WindowState{width, height, maximized, zoom};
}

// The window expected whenever the settings text is absent, invalid or has no window member.
const WindowState kDefaultWindow{};

// The active URL names no saved server, so start-up must fall back to the first saved one.
const char* kTwoServers =
    R"({"version":1,"active":"https://c.example/","auto_open":false,)"
    R"("servers":[{"url":"https://a.example/","label":"A"},{"url":"https://b.example/","label":"B"}]})";

const Case kStartupCases[] = {
    Case{"FirstRun", std::nullopt, std::nullopt, std::nullopt, {}, "", kDefaultWindow, true, true},
    Case{"NonCanonicalServerDroppedSoTheFileSeeds",
         R"({"version":1,"active":"https://a.example","servers":[{"url":"https://a.example","label":"A"}]})",
         "b.example", "env.example",
         {server("https://b.example/", "b.example")}, "https://b.example/", kDefaultWindow, true, false},
    Case{"OutOfRangeWindowClamped", R"({"window":{"width":500,"height":5000,"zoom":3.5}})", std::nullopt,
         std::nullopt, {}, "", window(860.0, 4320.0, 2.0), true, true},
    Case{"LowValuesClampedUpwards", R"({"window":{"width":8000,"height":100,"zoom":0.1,"maximized":true}})",
         std::nullopt, std::nullopt, {}, "", window(7680.0, 640.0, 0.5, true), true, true},
    Case{"BoundsKept", R"({"window":{"width":860,"height":4320,"zoom":0.5}})", std::nullopt, std::nullopt, {},
         "", window(860.0, 4320.0, 0.5), true, true},
    Case{"UpperBoundsKept", R"({"window":{"width":7680,"height":640,"zoom":2}})", std::nullopt, std::nullopt,
         {}, "", window(7680.0, 640.0, 2.0), true, true},
    Case{"ActiveNamingNoSavedServerBecomesTheFirst", kTwoServers, "seed.example", "env.example",
         {server("https://a.example/", "A"), server("https://b.example/", "B")}, "https://a.example/",
         kDefaultWindow, false, false},
    Case{"ActiveKeptWhenSaved",
         R"({"active":"https://b.example/","servers":[{"url":"https://a.example/"},{"url":"https://b.example/"}]})",
         std::nullopt, std::nullopt, {server("https://a.example/"), server("https://b.example/")},
         "https://b.example/", kDefaultWindow, false, false},
    Case{"ActiveOnADroppedEntryMovesToTheFirstKept",
         R"({"active":"https://B.example/","servers":[{"url":"https://B.example/"},{"url":"https://c.example/"}]})",
         "seed.example", std::nullopt, {server("https://c.example/")}, "https://c.example/", kDefaultWindow,
         false, false},
    Case{"OnlyNonCanonicalEntriesDroppedInOrder",
         R"({"servers":[{"url":"https://a.example/"},{"url":"https://x.example:443/"},)"
         R"({"url":" https://y.example/"},{"url":"https://z.example/agenda/"},{"url":"https://b.example:8443/"}]})",
         std::nullopt, std::nullopt, {server("https://a.example/"), server("https://b.example:8443/")},
         "https://a.example/", kDefaultWindow, false, false},
    Case{"BareHostWithLineBreakSeeds", std::nullopt, "host.example\n", "env.example",
         {server("https://host.example/", "host.example")}, "https://host.example/", kDefaultWindow, true,
         false},
    Case{"EmptyFileSeedsNothingAndLeavesTheVariableUnread", std::nullopt, "", "env.example", {}, "",
         kDefaultWindow, true, false},
    Case{"HttpFileSeedsNothingAndLeavesTheVariableUnread", std::nullopt, "http://host.example", "env.example",
         {}, "", kDefaultWindow, true, false},
    Case{"NoFileVariableWithPortSeeds", std::nullopt, std::nullopt, "host.example:8443",
         {server("https://host.example:8443/", "host.example:8443")}, "https://host.example:8443/",
         kDefaultWindow, true, true},
    Case{"RefusedVariableSeedsNothing", std::nullopt, std::nullopt, "https://user@host.example/", {}, "",
         kDefaultWindow, true, true},
    Case{"InvalidDocumentGivesDefaultsThenSeeds", R"({"servers":[{"label":"no url"}]})", "host.example",
         std::nullopt, {server("https://host.example/", "host.example")}, "https://host.example/",
         kDefaultWindow, true, false},
    Case{"ActiveWithoutServersCleared", R"({"active":"https://a.example/"})", std::nullopt, std::nullopt, {},
         "", kDefaultWindow, true, true},
};

// The file and the variable are given as counting callbacks, so each case checks both the result
// and how often each seed source was consulted.
TEST(StartupSettings, PreparesTheLiveSettings) {
    for (const Case& c : kStartupCases) {
        // Failures inside the loop are labelled with the case name.
        SCOPED_TRACE(c.name);
        int file_reads = 0;
        int env_reads = 0;
        StartupSources sources;
        sources.settings_text = c.settings_file;
        // The callbacks capture the counters and the case by reference; they are used only by the
        // call below, within the same iteration.
        sources.server_url_file = [&] {
            ++file_reads;
            return c.server_url_file;
        };
        sources.app_url_env = [&] {
            ++env_reads;
            return c.app_url_env;
        };

        Settings settings = prepare_startup_settings(sources);

        EXPECT_EQ(settings.servers, c.servers);
        EXPECT_EQ(settings.active, c.active);
        EXPECT_EQ(settings.window, c.window);
        // Every case must come out at version 1, including first run and an invalid document.
        EXPECT_EQ(settings.version, 1u);
        // Each source is asked at most once; 0 means start-up must not touch it, as with the
        // variable once server-url.txt has answered.
        EXPECT_EQ(file_reads, c.file_read ? 1 : 0);
        EXPECT_EQ(env_reads, c.env_read ? 1 : 0);
    }
}

// Members that need no repair are carried over unchanged: auto_open, the per-server history values
// and an in-range window. The seed callbacks are left as StartupSources has them by default, since
// a server is kept and the cases above show that neither seed is then asked.
TEST(StartupSettings, KeepsTheOtherMembersAndSetsTheVersion) {
    StartupSources sources;
    sources.settings_text =
        R"({"auto_open":false,"servers":[{"url":"https://a.example/","label":"A","last_ok":7,)"
        R"("last_latency_ms":12,"last_opened":9}],"window":{"width":1000,"height":700,"maximized":true,"zoom":1.25}})";
    Settings settings = prepare_startup_settings(sources);
    EXPECT_EQ(settings.version, 1u);  // the member was missing, so it read as 0
    EXPECT_FALSE(settings.auto_open);
    ASSERT_EQ(settings.servers.size(), 1u);
    // The JSON values last_ok 7, last_latency_ms 12 and last_opened 9 fill the profile in that
    // order, after url and label.
    EXPECT_EQ(settings.servers[0], (ServerProfile{"https://a.example/", "A", 7, 12, 9}));
    // Every value is inside the clamping ranges, so the window is kept exactly, maximized
    // included.
    EXPECT_EQ(settings.window, (WindowState{1000.0, 700.0, true, 1.25}));
}

// The files as start-up reads them: UTF-8 only; anything else counts as missing.
class StartupFilesTest : public ::testing::Test {
protected:
    // Each test gets its own directory and runs with VORN_APP_URL held at no value, so the real
    // environment cannot seed.
    test::ScratchDir dir;
    test::EnvVar env{"VORN_APP_URL", std::nullopt};
};

// Text that is not UTF-8 counts as missing, wherever it comes from: the
// next source then seeds.
TEST(StartupFiles, InvalidUtf8CountsAsMissing) {
    // One row per source. Each row spoils only that source's text, to show that the spoiled source
    // is treated as missing and start-up moves on to the next one.
    struct Row {
        const char* name;
        Text settings_file;
        Text server_url_file;
        Text app_url_env;
        const char* seeded;  // the one server that start-up keeps; nullptr: none
    };
    // The \xff in a label makes the whole settings file count as missing, so server-url.txt seeds.
    // A trailing lone \xc3 does the same to the server file, so the variable seeds. A spoiled
    // variable leaves nothing to seed from.
    const Row rows[] = {
        {"settings file", "{\"servers\":[{\"url\":\"https://a.example/\",\"label\":\"\xff\"}]}", "seed.example",
         std::nullopt, "https://seed.example/"},
        {"server file", std::nullopt, "seed.example\xc3", "env.example", "https://env.example/"},
        {"variable", std::nullopt, std::nullopt, "env\xff.example", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // This is a plain TEST, so each row makes its own directory and sets its own variable
        // value.
        test::ScratchDir dir;
        test::EnvVar env{"VORN_APP_URL", row.app_url_env};
        // A source given as nullopt is not written, so its file does not exist.
        if (row.settings_file) test::write_bytes(dir / "desktop-settings.json", *row.settings_file);
        if (row.server_url_file) test::write_bytes(dir / "server-url.txt", *row.server_url_file);
        // Unlike prepare_startup_settings, load_startup_settings reads real files from the
        // directory and the real environment variable.
        Settings settings = load_startup_settings(dir.path());
        if (row.seeded == nullptr) {
            EXPECT_TRUE(settings.servers.empty());
            EXPECT_EQ(settings.active, "");
        } else {
            ASSERT_EQ(settings.servers.size(), 1u);
            EXPECT_EQ(settings.servers[0].url, row.seeded);
        }
    }
}

// The spaces and CRLF around the host are trimmed before seeding. The window has no zoom or
// maximized member, so it reads zoom 1.0 and not maximized.
TEST_F(StartupFilesTest, ReadsTheSettingsFileAndSeedsFromTheServerFile) {
    test::write_bytes(dir / "desktop-settings.json", R"({"version":1,"window":{"width":1200,"height":800}})");
    test::write_bytes(dir / "server-url.txt", "  agenda.example.org:8443\r\n");
    Settings settings = load_startup_settings(dir.path());
    ASSERT_EQ(settings.servers.size(), 1u);
    EXPECT_EQ(settings.servers[0], server("https://agenda.example.org:8443/", "agenda.example.org:8443"));
    EXPECT_EQ(settings.active, "https://agenda.example.org:8443/");
    EXPECT_EQ(settings.window, window(1200.0, 800.0, 1.0));
}

TEST_F(StartupFilesTest, AServerFileThatIsADirectoryCountsAsMissing) {
    test::EnvVar seed{"VORN_APP_URL", "env.example"};
    std::filesystem::create_directories(dir / "server-url.txt");
    Settings settings = load_startup_settings(dir.path());
    ASSERT_EQ(settings.servers.size(), 1u);
    EXPECT_EQ(settings.servers[0].url, "https://env.example/");
}

// The whole result must equal a default-constructed Settings, so an absent directory yields no
// server, no active URL and the default window.
TEST_F(StartupFilesTest, MissingDirectoryGivesTheFirstRunSettings) {
    Settings settings = load_startup_settings(dir / "absent");
    EXPECT_EQ(settings, Settings{});
}

}  // namespace
}  // namespace vorn::shell
