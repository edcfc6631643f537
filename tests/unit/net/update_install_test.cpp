// Download, signature check and installation of an update record against a
// local HTTPS server and packages signed by Debian's minisign tool; the
// installer's start is this system's refusal or a stand-in.

#include "net/update_install.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <map>

#include "support/https_test_server.h"
#include "support/minisign_tool.h"
#include "support/scratch_dir.h"

namespace vorn::net {
namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::http_response;

namespace fs = std::filesystem;

// Fixture whose members are built in declaration order: the key folder, the temporary folder the
// code under test writes to, two signing keys, and a local HTTPS server that answers from the
// `served` map. They are destroyed in reverse, so the server stops before the map it reads goes
// away.
class UpdateInstallTest : public ::testing::Test {
protected:
    // sodium_init returns 0 on first success and 1 when the library is already initialised, so
    // only a negative result fails the fixture.
    void SetUp() override { ASSERT_GE(sodium_init(), 0); }

    // Serves `package` at `path` and answers the record that points there,
    // signed by `key` with the trusted comment.
    UpdateRecord publish(const std::string& path, const std::string& package, const test::MinisignKey& key,
                         const std::string& trusted_comment, const std::string& announced = "1.2.0") {
        {
            // The server's handler takes the same mutex before it reads `served`, so a path is
            // never added while a request looks it up.
            std::lock_guard lock(mutex);
            served[path] = http_response(200, "OK", package, {{"Content-Type", "application/octet-stream"}});
        }
        // The package is also written to disk because `sign` takes a file. The name carries the
        // map's size, so each new path gets its own file in the key folder.
        const fs::path file = keys / ("package" + std::to_string(served.size()));
        test::write_bytes(file, package);
        UpdateRecord record;
        record.announced_version = announced;
        // The announced version defaults to 1.2.0, the value the tests put after "version:" in
        // their trusted comments. Passing another one, as the "signed for another version" case
        // does with 1.2.1, makes the two disagree.
        record.current_version = "1.1.0";
        record.download_url = *core::Url::parse(server.origin() + path);
        // Signed over the same bytes the server returns, so the signature matches the download
        // unless a test swaps the URL or the signature afterwards.
        record.signature = key.sign(file, trusted_comment);
        return record;
    }

    // The files written under the temporary folder.
    std::vector<fs::path> written() const {
        // Only regular files are listed, so an empty folder left under the temporary folder is not
        // counted here; tests that need the folder itself empty use fs::is_empty instead.
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        return files;
    }

    test::ScratchDir keys;
    test::ScratchDir temp;
    // TMPDIR names the scratch folder, so the private package folders that download_and_install
    // makes land where written() and fs::is_empty can see them.
    test::EnvVar tmpdir{"TMPDIR", temp.path().string()};
    test::MinisignKey release{keys.path(), "release"};
    test::MinisignKey other{keys.path(), "other"};
    std::mutex mutex;
    std::map<std::string, HttpResponse> served;
    // Declared after `mutex` and `served` because the handler uses both from its first request. An
    // unknown target gets a 404 with the handler's own reason phrase.
    test::HttpsTestServer server{keys / "server", [this](const HttpRequest& request) {
                                     std::lock_guard lock(mutex);
                                     auto it = served.find(request.target);
                                     return it != served.end() ? it->second : http_response(404, "Gone Fishing", "");
                                 }};
    // Must follow `server`, whose CA file it names. SSL_CERT_FILE is pointed at that file so the
    // local server's certificate can be checked against it.
    test::EnvVar trust{"SSL_CERT_FILE", server.ca_file().string()};
    test::NoProxyForLoopback direct;
    // 3002 bytes beginning with "MZ", the two letters package_kind classes as an Exe package; the
    // rest only gives the download some length.
    const std::string exe = std::string("MZ") + std::string(3000, '\x90');

    // A stand-in for the system's start: records each command with the
    // files written at that moment, and answers `answer`.
    struct Start {
        // Left ok for an accepted start; a test sets a failure here to see how a refused start is
        // handled.
        core::Status answer = core::ok();
        std::vector<InstallerCommand> commands;
        // One snapshot per command, taken while that command is being started, mapping each file
        // under the temporary folder to its bytes.
        std::vector<std::map<fs::path, std::string>> files;
    };
    InstallerStart stand_in(Start& start) const {
        // The callable holds `this` and `start` by reference, so the Start must outlive every
        // call; each test keeps its Start in its own body.
        return [this, &start](const InstallerCommand& command) {
            start.commands.push_back(command);
            std::map<fs::path, std::string> files;
            // A file that cannot be read is recorded with empty bytes rather than dropped.
            for (const fs::path& file : written()) files[file] = test::read_bytes(file).value_or("");
            start.files.push_back(std::move(files));
            return start.answer;
        };
    }
};

TEST_F(UpdateInstallTest, AVerifiedPackageIsStartedFromItsPrivateFolder) {
    const UpdateRecord record = publish("/setup.exe", exe, release, "timestamp:1\tfile:setup.exe\tversion:1.2.0");
    Start start;
    // The braces pass default DownloadBounds. The fourth argument replaces the system's start with
    // one that records what it was asked to run.
    const core::Status installed = download_and_install(record, release.public_key(), {}, stand_in(start));
    ASSERT_TRUE(installed.ok()) << installed.error();

    ASSERT_EQ(server.requests().size(), 1u);
    // headers.at throws when the header is absent, which also fails the test.
    EXPECT_EQ(server.requests()[0].headers.at("accept"), "application/octet-stream");
    ASSERT_EQ(start.commands.size(), 1u);
    const fs::path program = start.commands[0].program;
    EXPECT_EQ(program.extension(), ".exe");
    // At start time the temporary folder holds exactly the named program with the served bytes, so
    // the download left no other file beside it.
    EXPECT_EQ(start.files[0], (std::map<fs::path, std::string>{{program, exe}}));
    // The started installer keeps its folder.
    EXPECT_EQ(written(), std::vector<fs::path>{program});
}

TEST_F(UpdateInstallTest, TheRefusedStartLeavesNothing) {
    const UpdateRecord record = publish("/setup.exe", exe, release, "version:1.2.0");
    // With no start given, the system's own start is used, and on this system it refuses. The
    // downloaded and verified package is still removed.
    const core::Status here = download_and_install(record, release.public_key());
    ASSERT_FALSE(here.ok());
    EXPECT_EQ(here.error(), "starting an installer is not supported on this system");
    EXPECT_TRUE(fs::is_empty(temp.path()));

    Start start;
    start.answer = core::fail("Access is denied.");
    const core::Status refused = download_and_install(record, release.public_key(), {}, stand_in(start));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Access is denied.");
    // One snapshot holding one file shows the package was in place when the start was refused; the
    // emptiness check that follows shows it was removed afterwards.
    ASSERT_EQ(start.files.size(), 1u);
    EXPECT_EQ(start.files[0].size(), 1u);
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST_F(UpdateInstallTest, AWindowsInstallerPackageKeepsItsKind) {
    // The 8-byte header that package_kind maps to Msi, padded to 608 bytes. The length is given so
    // the string is built from exactly these bytes.
    const std::string msi = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0');
    const UpdateRecord record = publish("/setup.msi", msi, release, "version:1.2.0");
    Start start;
    ASSERT_TRUE(download_and_install(record, release.public_key(), {}, stand_in(start)).ok());
    ASSERT_EQ(start.files.size(), 1u);
    ASSERT_EQ(start.files[0].size(), 1u);
    const auto& [file, bytes] = *start.files[0].begin();
    EXPECT_EQ(file.extension(), ".msi");
    EXPECT_EQ(bytes, msi);
    // The MSI parameters name the package path in double quotes, as msi_installer_command writes
    // it after /i.
    EXPECT_NE(start.commands[0].parameters.find("\"" + file.string() + "\""), std::string::npos);
}

TEST_F(UpdateInstallTest, ALegacySignatureIsCheckedOnTheWrittenFile) {
    // 203002 bytes: the Exe bytes followed by filler.
    const std::string package = exe + std::string(200000, 'L');
    // Written to its own file so that `sign` below works over exactly the bytes that will be
    // served at /legacy.exe.
    test::write_bytes(keys / "legacy.exe", package);
    UpdateRecord record = publish("/legacy.exe", package, release, "version:1.2.0");
    // Replaces the signature publish made with one from `sign` given true as its third argument,
    // over the same bytes.
    record.signature = release.sign(keys / "legacy.exe", "version:1.2.0", true);
    Start start;
    const core::Status installed = download_and_install(record, release.public_key(), {}, stand_in(start));
    ASSERT_TRUE(installed.ok()) << installed.error();
    ASSERT_EQ(start.files.size(), 1u);
    EXPECT_EQ(start.files[0].begin()->second, package);

    // The same signature over other bytes fails, and nothing is kept.
    record.download_url = publish("/other.exe", exe + "x", release, "version:1.2.0").download_url;
    const core::Status refused = download_and_install(record, release.public_key(), {}, stand_in(start));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "the package signature is not valid for the update public key");
    // Still the single command from the first install: the refused package was never started.
    EXPECT_EQ(start.commands.size(), 1u);
}

TEST_F(UpdateInstallTest, RefusedPackagesLeaveNothingAndStartNothing) {
    const std::string zip = std::string("PK\x03\x04", 4) + std::string(500, 'z');
    UpdateRecord unreadable = publish("/unreadable.exe", exe, release, "version:1.2.0");
    // The base64 of a single line of text, so the decoded signature lacks the four lines the
    // parser requires.
    unreadable.signature = test::base64("untrusted comment: one line only\n");
    struct Case {
        const char* name;
        UpdateRecord record;
        const char* failure;  // the description begins with it
        std::size_t downloads;
        std::string public_key;
    };
    // The downloads column counts requests per case. Faults in the signature or the key stop
    // before any request, while the signed version and the package kind are only checked after one
    // download.
    const Case cases[] = {
        // What the signature and the key tell fails before the download.
        {"another key", publish("/other.exe", exe, other, "version:1.2.0"), "the package was signed with another key",
         0, release.public_key()},
        {"a malformed signature", unreadable, "the signature file must have four lines", 0, release.public_key()},
        {"a malformed public key", publish("/key.exe", exe, release, "version:1.2.0"),
         "the update public key is not a minisign public key", 0, test::base64("untrusted comment: x\nRWQ=\n")},
        {"signed for another version", publish("/v.exe", exe, release, "version:1.2.0", "1.2.1"),
         "The update was signed for version 1.2.0 but the update endpoint announced version 1.2.1.", 1,
         release.public_key()},
        {"a zip archive", publish("/a.zip", zip, release, "version:1.2.0"), "invalid updater binary format", 1,
         release.public_key()},
    };
    // A single Start serves every case, so the check after the loop covers them all.
    Start start;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = server.requests().size();
        const core::Status refused = download_and_install(c.record, c.public_key, {}, stand_in(start));
        ASSERT_FALSE(refused.ok());
        // rfind with position 0 is a starts-with test; the version message, for one, goes on past
        // the text given here.
        EXPECT_EQ(refused.error().rfind(c.failure, 0), 0u) << refused.error();
        EXPECT_EQ(server.requests().size() - before, c.downloads);
    }
    EXPECT_TRUE(start.commands.empty());
    // Even the two cases that downloaded leave nothing under the temporary folder.
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST_F(UpdateInstallTest, SignedVersionWithOrWithoutV) {
    for (const char* announced : {"1.2.0", "v1.2.0"}) {
        SCOPED_TRACE(announced);
        // The signed 1.2.0 matches both "1.2.0" and "v1.2.0". Reaching the system's refusal shows
        // that the version check passed first.
        const UpdateRecord record = publish("/s.exe", exe, release, "version:1.2.0", announced);
        EXPECT_EQ(download_and_install(record, release.public_key()).error(),
                  "starting an installer is not supported on this system");
    }
}

TEST_F(UpdateInstallTest, DownloadFailures) {
    UpdateRecord record = publish("/setup.exe", exe, release, "version:1.2.0");
    // The handler answers an unknown path with its own reason phrase, yet the expected text reads
    // "Not Found".
    record.download_url = *core::Url::parse(server.origin() + "/missing.exe");
    EXPECT_EQ(download_and_install(record, release.public_key()).error(),
              "Download request failed with status: 404 Not Found");

    // Same host and port over http: refused for its scheme, with the URL quoted in the message.
    record.download_url = *core::Url::parse("http://127.0.0.1:" + std::to_string(server.port()) + "/setup.exe");
    EXPECT_EQ(download_and_install(record, release.public_key()).error(),
              "the update client only uses https, not `http://127.0.0.1:" + std::to_string(server.port()) +
                  "/setup.exe`");

    record.download_url = *core::Url::parse(server.origin() + "/setup.exe");
    DownloadBounds small;
    // The 3002-byte package is over a 100-byte limit.
    small.max_bytes = 100;
    EXPECT_EQ(download_and_install(record, release.public_key(), small).error(),
              "the download is larger than the limit of 100 bytes");

    // A download that stops half way: what had arrived is removed.
    {
        std::lock_guard lock(mutex);
        // 1500 of the 3002 bytes are sent while Content-Length announces all of them, and `stall`
        // keeps the connection open without sending the rest.
        HttpResponse half = http_response(200, "OK", exe.substr(0, 1500));
        half.content_length = exe.size();
        half.stall = true;
        served["/half.exe"] = half;
    }
    record.download_url = *core::Url::parse(server.origin() + "/half.exe");
    DownloadBounds impatient;
    // A one-second stall limit keeps the test short; only part of the error text is checked.
    impatient.stall_duration = std::chrono::seconds(1);
    const core::Status stalled = download_and_install(record, release.public_key(), impatient);
    ASSERT_FALSE(stalled.ok());
    EXPECT_NE(stalled.error().find("Operation too slow"), std::string::npos) << stalled.error();
    // The 1500 bytes that had arrived are removed with their folder.
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST_F(UpdateInstallTest, TheDefaultBounds) {
    const DownloadBounds bounds;
    // 512 × 1024 × 1024 = 536870912 bytes, 1024 bytes per second as the lowest rate, and 60
    // seconds of stall.
    EXPECT_EQ(bounds.max_bytes, 512u * 1024 * 1024);
    EXPECT_EQ(bounds.min_bytes_per_second, 1024u);
    EXPECT_EQ(bounds.stall_duration, std::chrono::seconds(60));
}

TEST_F(UpdateInstallTest, ABadSignatureTextIsExplained) {
    UpdateRecord record = publish("/setup.exe", exe, release, "version:1.2.0");
    // Raw .sig text rather than its base64, which is the form the records built by publish carry.
    record.signature = "untrusted comment: pasted file\nRUQ...";
    EXPECT_EQ(download_and_install(record, release.public_key()).error(),
              "the signature is not valid base64; it must be the content of the .sig file made when the package was "
              "built");
}

}  // namespace
}  // namespace vorn::net
