// The update answer, read strictly, and the choice of its download.

#include "net/update_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/semver_rules.h"

namespace vorn::net {
namespace {

// Checks read_update_answer, which parses an update server's JSON body strictly into an
// UpdateAnswer, and choose_download, which picks the download for this platform from the keys that
// platform_keys builds. The whole answer is read before any choice: every platform entry needs a
// valid url and signature even when it is not the one chosen, a repeated member fails, and the
// version may be named version or name but not both. Choosing tries the keys in order and uses a
// top-level url and signature only when platforms is absent or null. KEYS holds the keys of a
// Windows x86_64 NSIS build.
const std::vector<std::string> KEYS = platform_keys("windows", "x86_64", "nsis");

TEST(UpdateAnswerTest, PlatformKeysTryTheBundleKindFirst) {
    // The key with the bundle kind comes first, so a bundle-specific entry beats the general one.
    // Without a bundle kind only the general key is tried.
    EXPECT_EQ(KEYS, (std::vector<std::string>{"windows-x86_64-nsis", "windows-x86_64"}));
    EXPECT_EQ(platform_keys("windows", "x86_64", std::nullopt), std::vector<std::string>{"windows-x86_64"});
}

TEST(UpdateAnswerTest, ShapesOfTheAnswer) {
    struct Case {
        const char* name;
        const char* body;
        // The chosen download's URL and signature, or the failure of the
        // reading or of the choice.
        const char* url = "";
        const char* signature = "";
        // A non-empty failure marks a case that must fail, either at reading or at choosing, and
        // its text is compared exactly.
        const char* failure = "";
    };
    // The fallback error lists the keys in the order they are tried, so it names both KEYS
    // entries.
    const std::string missing_platform =
        "None of the fallback platforms `[\"windows-x86_64-nsis\", \"windows-x86_64\"]` were found in the response "
        "`platforms` object";
    // When platforms is present but holds neither key, the answer fails even if a top-level
    // download exists, because the top-level pair serves only when platforms is absent or null.
    // Entries for other platforms are still checked in full, so a darwin entry without url or
    // signature fails the whole answer.
    const Case cases[] = {
        {"both keys: the bundle kind's entry wins",
         R"({"version":"1.2.0","platforms":{"windows-x86_64":{"url":"https://u.example/plain.exe","signature":"plain"},
             "windows-x86_64-nsis":{"url":"https://u.example/nsis.exe","signature":"nsis"}}})",
         "https://u.example/nsis.exe", "nsis"},
        {"one key",
         R"({"version":"1.2.0","platforms":{"windows-x86_64":{"url":"https://u.example/plain.exe","signature":"s"}}})",
         "https://u.example/plain.exe", "s"},
        {"platforms win over a top-level download",
         R"({"version":"1.2.0","url":"https://u.example/top.exe","signature":"top",
             "platforms":{"windows-x86_64":{"url":"https://u.example/p.exe","signature":"p"}}})",
         "https://u.example/p.exe", "p"},
        {"platforms without either key",
         R"({"version":"1.2.0","url":"https://u.example/top.exe","signature":"top",
             "platforms":{"linux-x86_64":{"url":"https://u.example/l","signature":"l"}}})",
         "", "", missing_platform.c_str()},
        {"empty platforms", R"({"version":"1.2.0","platforms":{}})", "", "", missing_platform.c_str()},
        {"a top-level download serves every key",
         R"({"version":"1.2.0","url":"https://u.example/top.exe","signature":"top"})", "https://u.example/top.exe",
         "top"},
        {"null platforms count as absent",
         R"({"version":"1.2.0","platforms":null,"url":"https://u.example/top.exe","signature":"top"})",
         "https://u.example/top.exe", "top"},
        {"name is the alias of version", R"({"name":"1.2.0","url":"https://u.example/a","signature":"s"})",
         "https://u.example/a", "s"},
        {"other members are ignored",
         R"({"version":"1.2.0","url":"https://u.example/a","signature":"s","extra":{"x":[1,2]},"url2":5})",
         "https://u.example/a", "s"},
        {"missing signature", R"({"version":"1.0.0","url":"https://u.example/a"})", "", "",
         "the `signature` field was not set on the updater response"},
        {"null signature", R"({"version":"1.0.0","url":"https://u.example/a","signature":null})", "", "",
         "the `signature` field was not set on the updater response"},
        {"missing url", R"({"version":"1.2.0","signature":"s"})", "", "",
         "the `url` field was not set on the updater response"},
        {"missing version", R"({"url":"https://u.example/a","signature":"s"})", "", "", "missing field `version`"},
        {"version and name", R"({"version":"1.2.0","name":"1.2.0","url":"https://u.example/a","signature":"s"})", "",
         "", "duplicate field `version`"},
        {"a member named twice", R"({"version":"1.2.0","url":"https://u.example/a","url":"https://u.example/b","signature":"s"})",
         "", "", "duplicate field `url`"},
        {"a member named twice in a platform entry",
         R"({"version":"1.2.0","platforms":{"windows-x86_64":{"url":"https://u.example/a","signature":"s","signature":"t"}}})",
         "", "", "duplicate field `signature`"},
        {"a version with two numbers", R"({"version":"1.2","url":"https://u.example/a","signature":"s"})", "", "",
         "invalid semantic version `1.2`: expected three numbers separated by dots"},
        {"a version that is a number", R"({"version":1,"url":"https://u.example/a","signature":"s"})", "", "",
         "invalid type for `version`: expected a string"},
        {"a pub_date that is not RFC 3339",
         R"({"version":"1.2.0","pub_date":"2024-02-30T10:00:00Z","url":"https://u.example/a","signature":"s"})", "",
         "", "invalid `pub_date`: `2024-02-30T10:00:00Z` is not an RFC 3339 date and time"},
        {"a pub_date that is not a string",
         R"({"version":"1.2.0","pub_date":20240101,"url":"https://u.example/a","signature":"s"})", "", "",
         "invalid type for `pub_date`: expected a string"},
        {"notes that are not a string", R"({"version":"1.2.0","notes":["a"],"url":"https://u.example/a","signature":"s"})",
         "", "", "invalid type for `notes`: expected a string"},
        {"an unused platform entry without url",
         R"({"version":"1.2.0","platforms":{"windows-x86_64":{"url":"https://u.example/a","signature":"s"},
             "darwin-aarch64":{"signature":"s"}}})",
         "", "", "missing field `url` in `platforms.darwin-aarch64`"},
        {"an unused platform entry without signature",
         R"({"version":"1.2.0","platforms":{"windows-x86_64":{"url":"https://u.example/a","signature":"s"},
             "darwin-aarch64":{"url":"https://u.example/d"}}})",
         "", "", "missing field `signature` in `platforms.darwin-aarch64`"},
        {"a platform url that is not a URL",
         R"({"version":"1.2.0","platforms":{"windows-x86_64":{"url":"not a url","signature":"s"}}})", "", "",
         "invalid URL in `platforms.windows-x86_64.url`"},
        {"a top-level url that is not a URL", R"({"version":"1.2.0","url":"/relative","signature":"s"})", "", "",
         "invalid URL in `url`"},
        {"a platform entry that is not an object", R"({"version":"1.2.0","platforms":{"windows-x86_64":"x"}})", "", "",
         "invalid type for `platforms.windows-x86_64`: expected an object"},
        {"an array", R"([{"version":"1.2.0"}])", "", "", "invalid type: the update answer must be a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Result<UpdateAnswer> answer = read_update_answer(c.body);
        // A reading failure is carried into the chosen result, so one comparison covers both
        // stages.
        core::Result<PlatformEntry> chosen =
            answer ? choose_download(*answer, KEYS) : core::Result<PlatformEntry>(core::fail(answer.error()));
        // Checking the first character tells whether a failure is expected: an empty failure
        // string means success.
        if (*c.failure != '\0') {
            ASSERT_FALSE(chosen.ok());
            EXPECT_EQ(chosen.error(), c.failure);
        } else {
            ASSERT_TRUE(chosen.ok()) << chosen.error();
            EXPECT_EQ(chosen->url.href(), c.url);
            EXPECT_EQ(chosen->signature, c.signature);
        }
    }
}

// Leading vs are stripped from the version while its pre-release and build parts are kept. The
// notes keep their spaces and newline, and the date keeps its fractional seconds and offset
// exactly as written, so nothing is trimmed or normalised.
TEST(UpdateAnswerTest, KeepsVersionNotesAndDate) {
    const core::Result<UpdateAnswer> answer = read_update_answer(
        R"({"version":"vv1.2.0-rc.1+7","notes":"  Corrections\n","pub_date":"2024-05-01T08:30:00.5+02:00",)"
        R"("url":"https://u.example/a","signature":"s"})");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(semver_text(answer->version), "1.2.0-rc.1+7");
    EXPECT_EQ(answer->notes, "  Corrections\n");
    EXPECT_EQ(answer->pub_date, "2024-05-01T08:30:00.5+02:00");

    const core::Result<UpdateAnswer> bare =
        read_update_answer(R"({"version":"1.2.0","notes":null,"pub_date":null,"url":"https://u.example/a","signature":"s"})");
    ASSERT_TRUE(bare.ok()) << bare.error();
    // A null notes or pub_date reads as absent, so the optional members are empty rather than
    // holding an empty string.
    EXPECT_FALSE(bare->notes);
    EXPECT_FALSE(bare->pub_date);
}

TEST(UpdateAnswerTest, BodiesThatAreNotJson) {
    // An empty body, an unfinished object, markup, text after a complete object, and a string with
    // raw bytes all fail at the JSON stage, with the same prefix.
    for (const char* body : {"", "{", "<html></html>", "{\"version\":\"1.2.0\"} x", "{\"version\":\"\xC3\x28\"}"}) {
        SCOPED_TRACE(body);
        const core::Result<UpdateAnswer> answer = read_update_answer(body);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error().rfind("the update answer is not valid JSON: ", 0), 0u) << answer.error();
    }
}

// A date-time needs a T or t separator, seconds, and either Z, z or a colon-separated offset, with
// optional fractions of at least one digit. Days follow each month's length and the leap-year
// rule: a year divisible by 400 has February 29, and another century year does not. Second 60 is
// allowed for a leap second, but 61 is not.
TEST(UpdateAnswerTest, Rfc3339DateTimes) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"2024-05-01T08:30:00Z", true},
        {"2024-05-01t08:30:00z", true},
        {"2024-05-01T08:30:00.123456789+02:00", true},
        {"2024-05-01T23:59:60-00:00", true},  // leap second
        {"2024-02-29T00:00:00Z", true},
        {"2000-02-29T00:00:00Z", true},
        {"1900-02-29T00:00:00Z", false},
        {"2023-02-29T00:00:00Z", false},
        {"2024-04-31T00:00:00Z", false},
        {"2024-13-01T00:00:00Z", false},
        {"2024-00-01T00:00:00Z", false},
        {"2024-05-00T00:00:00Z", false},
        {"2024-05-01T24:00:00Z", false},
        {"2024-05-01T08:60:00Z", false},
        {"2024-05-01T08:30:61Z", false},
        {"2024-05-01T08:30:00", false},
        {"2024-05-01 08:30:00Z", false},
        {"2024-05-01", false},
        {"2024-05-01T08:30:00.Z", false},
        {"2024-05-01T08:30:00+0200", false},
        {"2024-05-01T08:30:00+24:00", false},
        {"2024-05-01T08:30:00+02:60", false},
        {"2024-05-01T08:30:00Z ", false},
        {"24-05-01T08:30:00Z", false},
        {"2024-5-01T08:30:00Z", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_rfc3339_date_time(c.text), c.valid);
    }
}

}  // namespace
}  // namespace vorn::net
