// The update facility's check against a local HTTPS update server.

#include "net/update_check.h"

#include <gtest/gtest.h>

#include "net/update_endpoint.h"
#include "support/https_test_server.h"
#include "support/scratch_dir.h"

namespace vorn::net {
namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::http_response;

// Runs run_update_check against a local HTTPS test server that replies with whatever response the
// fixture last stored, and checks the request sent, the comparison with 1.1.0, the UpdateRecord
// built and the failures. Each check call stores the response, derives the endpoint from the
// server's origin with update_endpoint, makes a checker for 1.1.0 and runs it once. The server's
// CA is trusted through SSL_CERT_FILE, and loopback bypasses any proxy. REQUEST_PATH is the
// endpoint with its placeholders filled in for windows, x86_64 and 1.1.0.
constexpr const char* REQUEST_PATH = "/api/v1/apps/updates/agenda/windows/x86_64/1.1.0/";

class UpdateCheckTest : public ::testing::Test {
protected:
    // The check of version 1.1.0 against the test server.
    core::Result<std::optional<UpdateRecord>> check(const HttpResponse& response) {
        {
            // The server's handler reads answer under the same mutex, so this write cannot overlap
            // a read.
            std::lock_guard lock(mutex);
            answer = response;
        }
        // The path and query are there to show that update_endpoint keeps only the origin.
        auto server_url = core::Url::parse(server.origin() + "/ignored/path?q=1");
        auto endpoint = core::Url::parse(update_endpoint(*server_url));
        InstallSettings install;
        install.program_args = {"--from-test"};
        core::Result<UpdateChecker> checker =
            make_update_checker(*endpoint, "1.1.0", UPDATE_CHECK_TIME_LIMIT, std::move(install));
        if (!checker) return core::fail("checker: " + checker.error());
        return run_update_check(*checker);
    }

    // A 500 whose headers announce `length` bytes, none of them sent.
    static HttpResponse failure_announcing(std::size_t length) {
        // stall keeps the connection open without sending the announced bytes. The check must
        // therefore decide on the 500 status alone, since the body never arrives.
        HttpResponse response = http_response(500, "Internal Server Error", "");
        response.content_length = length;
        response.stall = true;
        return response;
    }

    static HttpResponse json(const std::string& body) {
        return http_response(200, "OK", body, {{"Content-Type", "application/json"}});
    }

    std::mutex mutex;
    HttpResponse answer;
    test::ScratchDir dir;
    test::HttpsTestServer server{dir.path(), [this](const HttpRequest&) {
                                     std::lock_guard lock(mutex);
                                     return answer;
                                 }};
    // Members are built in declaration order, so server exists before trust asks it for its CA
    // file path.
    test::EnvVar trust{"SSL_CERT_FILE", server.ca_file().string()};
    test::NoProxyForLoopback direct;
};

TEST_F(UpdateCheckTest, AsksTheFilledInEndpointForJson) {
    // A 204 with no body still yields an ok check, which leaves the recorded request to be
    // inspected.
    ASSERT_TRUE(check(http_response(204, "No Content", "")).ok());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, REQUEST_PATH);
    EXPECT_EQ(server.requests()[0].headers.at("accept"), "application/json");
}

TEST_F(UpdateCheckTest, NewerOrNotAgainst110) {
    struct Case {
        const char* version;
        const char* announced;  // "" for no update
        bool fails = false;
    };
    // Only versions ranking above 1.1.0 are announced. 1.1.0-beta ranks below the release, while
    // 1.1.0+1, which differs only in build metadata, ranks above it and is announced. A leading v
    // is stripped, and an unreadable version fails the whole check.
    const Case cases[] = {
        {"1.1.0", ""},       {"v1.1.0", ""},        {"1.1.0-beta", ""},    {"1.0.9", ""},
        {"0.9.0", ""},       {"1.1.1", "1.1.1"},    {"vv1.2.0", "1.2.0"},  {"1.2.0", "1.2.0"},
        {"2.0.0", "2.0.0"},  {"1.1.0+1", "1.1.0+1"}, {"1.2", "", true},    {"v", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const auto outcome = check(json(std::string("{\"version\":\"") + c.version +
                                        "\",\"url\":\"https://u.example/setup.exe\",\"signature\":\"c2ln\"}"));
        ASSERT_EQ(outcome.ok(), !c.fails) << (outcome ? "" : outcome.error());
        if (c.fails) continue;
        if (*c.announced == '\0') {
            EXPECT_FALSE(*outcome);
        } else {
            ASSERT_TRUE(*outcome);
            EXPECT_EQ((*outcome)->announced_version, c.announced);
        }
    }
}

// With both keys present, the bundle-specific entry wins. The program_args given to
// make_update_checker come back in the record, and relaunch and mode keep the values of a default
// InstallSettings.
TEST_F(UpdateCheckTest, TheRecordOfANewerVersion) {
    const auto outcome = check(json(R"({"version":"v1.2.0","notes":"Corrections","pub_date":"2024-05-01T08:30:00Z",)"
                                    R"("platforms":{"windows-x86_64":{"url":"https://u.example/a.exe","signature":"A"},)"
                                    R"("windows-x86_64-nsis":{"url":"https://u.example/n.exe","signature":"N"}}})"));
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    ASSERT_TRUE(*outcome);
    const UpdateRecord& record = **outcome;
    EXPECT_EQ(record.announced_version, "1.2.0");
    EXPECT_EQ(record.current_version, "1.1.0");
    EXPECT_EQ(record.notes, "Corrections");
    EXPECT_EQ(record.publication_date, "2024-05-01T08:30:00Z");
    EXPECT_EQ(record.download_url.href(), "https://u.example/n.exe");
    EXPECT_EQ(record.signature, "N");
    EXPECT_TRUE(record.download_headers.empty());
    EXPECT_FALSE(record.download_time_limit);
    EXPECT_EQ(record.install.program_args, std::vector<std::string>{"--from-test"});
    EXPECT_TRUE(record.install.relaunch);
    EXPECT_EQ(record.install.mode, InstallSettings::Mode::Passive);
}

TEST_F(UpdateCheckTest, FailuresOfTheExchange) {
    struct Case {
        const char* name;
        HttpResponse response;
        const char* failure;
    };
    // A 404, a 500, a stalled 500 and a 304 that is not followed all give the same generic
    // failure. Once a body reads, the answer's own errors surface. A missing signature fails even
    // for a version that is not newer, because the answer is read in full before versions are
    // compared.
    const Case cases[] = {
        {"404", http_response(404, "Not Found", "{}"), "Could not fetch a valid release JSON from the remote"},
        {"500", http_response(500, "Internal Server Error", ""), "Could not fetch a valid release JSON from the remote"},
        {"500 announcing a body above the limit", failure_announcing(5000000),
         "Could not fetch a valid release JSON from the remote"},
        {"a redirection that is not followed", http_response(304, "Not Modified", ""),
         "Could not fetch a valid release JSON from the remote"},
        {"no signature, not newer", json(R"({"version":"1.0.0","url":"https://u.example/a"})"),
         "the `signature` field was not set on the updater response"},
        {"no platform of ours",
         json(R"({"version":"1.2.0","platforms":{"darwin-aarch64":{"url":"https://u.example/a","signature":"s"}}})"),
         "None of the fallback platforms `[\"windows-x86_64-nsis\", \"windows-x86_64\"]` were found in the response "
         "`platforms` object"},
        {"a bad date", json(R"({"version":"1.2.0","pub_date":"yesterday","url":"https://u.example/a","signature":"s"})"),
         "invalid `pub_date`: `yesterday` is not an RFC 3339 date and time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = check(c.response);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error(), c.failure);
    }
}

TEST_F(UpdateCheckTest, AnAnswerLongerThanItsLimitFails) {
    const std::string head = R"({"version":"1.2.0","url":"https://u.example/a.exe","signature":"s","notes":")";
    // The notes are padded so the body is exactly size bytes: the head, then size minus the head's
    // length minus 2 filler letters, then the closing quote and brace.
    const auto answer_of = [&](std::size_t size) {
        return json(head + std::string(size - head.size() - 2, 'n') + "\"}");
    };

    const auto at_limit = check(answer_of(MAX_UPDATE_ANSWER_BYTES));
    ASSERT_TRUE(at_limit.ok()) << at_limit.error();
    ASSERT_TRUE(*at_limit);
    EXPECT_EQ((*at_limit)->notes->size(), MAX_UPDATE_ANSWER_BYTES - head.size() - 2);

    // One byte over the limit fails, and the message puts the limit at 1048576 bytes.
    const auto over = check(answer_of(MAX_UPDATE_ANSWER_BYTES + 1));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), "the update answer is larger than the limit of 1048576 bytes");
}

// A download is chosen only for a newer version, so an answer without our platform still succeeds
// when it is not newer.
TEST_F(UpdateCheckTest, NotNewerNeedsNoPlatformOfOurs) {
    const auto outcome =
        check(json(R"({"version":"1.1.0","platforms":{"darwin-aarch64":{"url":"https://u.example/a","signature":"s"}}})"));
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_FALSE(*outcome);
}

// The checker is refused up front for a non-https endpoint, or for a current version that does not
// read as a semantic version, as 1.1 shows.
TEST(UpdateCheckerTest, RefusesWhatItCannotUse) {
    const auto plain = core::Url::parse("http://u.example/api/");
    const core::Result<UpdateChecker> http = make_update_checker(*plain, "1.1.0", UPDATE_CHECK_TIME_LIMIT, {});
    ASSERT_FALSE(http.ok());
    EXPECT_EQ(http.error(), "the update endpoint `http://u.example/api/` must use the https scheme");
    const auto secure = core::Url::parse("https://u.example/api/");
    EXPECT_FALSE(make_update_checker(*secure, "1.1", UPDATE_CHECK_TIME_LIMIT, {}).ok());
    EXPECT_TRUE(make_update_checker(*secure, "1.1.0", UPDATE_CHECK_TIME_LIMIT, {}).ok());
}

}  // namespace
}  // namespace vorn::net
