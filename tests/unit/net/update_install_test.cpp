// Download, signature check and installation of an update record against a
// local HTTPS server and packages signed by Debian's minisign tool.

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

class UpdateInstallTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GE(sodium_init(), 0); }

    // Serves `package` at `path` and answers the record that points there,
    // signed by `key` with the trusted comment.
    UpdateRecord publish(const std::string& path, const std::string& package, const test::MinisignKey& key,
                         const std::string& trusted_comment, const std::string& announced = "1.2.0") {
        {
            std::lock_guard lock(mutex);
            served[path] = http_response(200, "OK", package, {{"Content-Type", "application/octet-stream"}});
        }
        const fs::path file = keys / ("package" + std::to_string(served.size()));
        test::write_bytes(file, package);
        UpdateRecord record;
        record.announced_version = announced;
        record.current_version = "1.1.0";
        record.download_url = *core::Url::parse(server.origin() + path);
        record.signature = key.sign(file, trusted_comment);
        return record;
    }

    // The files written under the temporary folder.
    std::vector<fs::path> written() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        return files;
    }

    test::ScratchDir keys;
    test::ScratchDir temp;
    test::EnvVar tmpdir{"TMPDIR", temp.path().string()};
    test::MinisignKey release{keys.path(), "release"};
    test::MinisignKey other{keys.path(), "other"};
    std::mutex mutex;
    std::map<std::string, HttpResponse> served;
    test::HttpsTestServer server{keys / "server", [this](const HttpRequest& request) {
                                     std::lock_guard lock(mutex);
                                     auto it = served.find(request.target);
                                     return it != served.end() ? it->second : http_response(404, "Gone Fishing", "");
                                 }};
    test::EnvVar trust{"SSL_CERT_FILE", server.ca_file().string()};
    test::NoProxyForLoopback direct;
    const std::string exe = std::string("MZ") + std::string(3000, '\x90');
};

TEST_F(UpdateInstallTest, AVerifiedPackageIsWrittenAndItsStartRefusedHere) {
    const UpdateRecord record = publish("/setup.exe", exe, release, "timestamp:1\tfile:setup.exe\tversion:1.2.0");
    const core::Failure failure = download_and_install(record, release.public_key());
    EXPECT_EQ(failure.message, "starting an installer is not supported on this system");

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].headers.at("accept"), "application/octet-stream");
    const std::vector<fs::path> files = written();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".exe");
    EXPECT_EQ(test::read_bytes(files[0]), exe);
}

TEST_F(UpdateInstallTest, AWindowsInstallerPackageKeepsItsKind) {
    const std::string msi = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0');
    const UpdateRecord record = publish("/setup.msi", msi, release, "version:1.2.0");
    EXPECT_EQ(download_and_install(record, release.public_key()).message,
              "starting an installer is not supported on this system");
    const std::vector<fs::path> files = written();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".msi");
}

TEST_F(UpdateInstallTest, RefusedPackagesWriteNothing) {
    const std::string zip = std::string("PK\x03\x04", 4) + std::string(500, 'z');
    struct Case {
        const char* name;
        UpdateRecord record;
        const char* failure;  // the description begins with it
    };
    const Case cases[] = {
        {"another key", publish("/other.exe", exe, other, "version:1.2.0"), "the package was signed with another key"},
        {"signed for another version", publish("/v.exe", exe, release, "version:1.2.0", "1.2.1"),
         "The update was signed for version 1.2.0 but the update endpoint announced version 1.2.1."},
        {"a zip archive", publish("/a.zip", zip, release, "version:1.2.0"), "invalid updater binary format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Failure failure = download_and_install(c.record, release.public_key());
        EXPECT_EQ(failure.message.rfind(c.failure, 0), 0u) << failure.message;
    }
    EXPECT_TRUE(written().empty());
}

TEST_F(UpdateInstallTest, SignedVersionWithOrWithoutV) {
    for (const char* announced : {"1.2.0", "v1.2.0"}) {
        SCOPED_TRACE(announced);
        const UpdateRecord record = publish("/s.exe", exe, release, "version:1.2.0", announced);
        EXPECT_EQ(download_and_install(record, release.public_key()).message,
                  "starting an installer is not supported on this system");
    }
}

TEST_F(UpdateInstallTest, DownloadFailures) {
    UpdateRecord record = publish("/setup.exe", exe, release, "version:1.2.0");
    record.download_url = *core::Url::parse(server.origin() + "/missing.exe");
    EXPECT_EQ(download_and_install(record, release.public_key()).message,
              "Download request failed with status: 404 Not Found");

    record.download_url = *core::Url::parse("http://127.0.0.1:" + std::to_string(server.port()) + "/setup.exe");
    EXPECT_EQ(download_and_install(record, release.public_key()).message,
              "the update client only uses https, not `http://127.0.0.1:" + std::to_string(server.port()) +
                  "/setup.exe`");

    record.download_url = *core::Url::parse(server.origin() + "/setup.exe");
    DownloadBounds small;
    small.max_bytes = 100;
    EXPECT_EQ(download_and_install(record, release.public_key(), small).message,
              "the download is larger than the limit of 100 bytes");
    EXPECT_TRUE(written().empty());
}

TEST_F(UpdateInstallTest, TheDefaultBounds) {
    const DownloadBounds bounds;
    EXPECT_EQ(bounds.max_bytes, 512u * 1024 * 1024);
    EXPECT_EQ(bounds.min_bytes_per_second, 1024u);
    EXPECT_EQ(bounds.stall_duration, std::chrono::seconds(60));
}

TEST_F(UpdateInstallTest, ABadSignatureTextIsExplained) {
    UpdateRecord record = publish("/setup.exe", exe, release, "version:1.2.0");
    record.signature = "untrusted comment: pasted file\nRUQ...";
    EXPECT_EQ(download_and_install(record, release.public_key()).message,
              "the signature is not valid base64; it must be the content of the .sig file made when the package was "
              "built");
}

TEST_F(UpdateInstallTest, TheExitCleanUpIsNotRunWhereTheStartFails) {
    UpdateRecord record = publish("/setup.exe", exe, release, "version:1.2.0");
    bool cleaned_up = false;
    record.install.on_before_exit = [&cleaned_up] { cleaned_up = true; };
    (void)download_and_install(record, release.public_key());
    EXPECT_FALSE(cleaned_up);
}

}  // namespace
}  // namespace vorn::net
