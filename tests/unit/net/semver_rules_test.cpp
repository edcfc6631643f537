// Semantic versions as the update facility reads and orders them.

#include "net/semver_rules.h"

#include <gtest/gtest.h>

namespace vorn::net {
namespace {

// Checks parse_semver, parse_version_text and compare_semver. A version reads only with exactly
// three dot-separated numbers without leading zeros, an optional hyphen-led pre-release and an
// optional plus-led build part, and semver_text then gives back the same text. Failures carry an
// error that begins with the quoted input. Versions order by precedence first, and build metadata
// only breaks ties, so two versions that differ only in build text still compare unequal.
TEST(SemverRulesTest, ReadsOnlyWellFormedVersions) {
    struct Case {
        const char* text;
        bool valid;
        const char* normal = "";  // the normal text form of a valid one
    };
    // A pre-release identifier may start with zero only when it holds a letter, so 1.2.3-0a reads
    // and 1.2.3-01 does not. 18446744073709551615 is the largest 64-bit unsigned value and reads,
    // while one more overflows and is refused. Surrounding spaces and a leading v are refused
    // here.
    const Case cases[] = {
        {"1.1.0", true, "1.1.0"},
        {"0.0.0", true, "0.0.0"},
        {"10.20.30", true, "10.20.30"},
        {"1.2.3-beta", true, "1.2.3-beta"},
        {"1.2.3-alpha.1.x-y", true, "1.2.3-alpha.1.x-y"},
        {"1.2.3+build.007", true, "1.2.3+build.007"},
        {"1.2.3-rc.1+sha.5114f85", true, "1.2.3-rc.1+sha.5114f85"},
        {"1.2.3-0a", true, "1.2.3-0a"},  // alphanumeric, so a leading zero is fine
        {"18446744073709551615.0.0", true, "18446744073709551615.0.0"},
        {"1.2", false},
        {"1", false},
        {"1.2.3.4", false},
        {"", false},
        {"v1.2.3", false},  // the "v" is removed by the caller, not here
        {"01.2.3", false},
        {"1.02.3", false},
        {"1.2.03", false},
        {"1.2.3-01", false},
        {"1.2.3-", false},
        {"1.2.3-a..b", false},
        {"1.2.3+", false},
        {"1.2.3+a+b", false},
        {"1.2.3-a_b", false},
        {" 1.2.3", false},
        {"1.2.3 ", false},
        {"1.-2.3", false},
        {"1.x.3", false},
        {"18446744073709551616.0.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const core::Result<core::SemanticVersion> parsed = parse_semver(c.text);
        ASSERT_EQ(parsed.ok(), c.valid);
        if (parsed) {
            EXPECT_EQ(semver_text(*parsed), c.normal);
        } else {
            // rfind from position 0 checks for a prefix: it returns 0 only when the error begins
            // with the quoted text, leaving the reason after the colon free.
            EXPECT_EQ(parsed.error().rfind("invalid semantic version `" + std::string(c.text) + "`: ", 0), 0u)
                << parsed.error();
        }
    }
}

TEST(SemverRulesTest, LeadingVsAreRemovedBeforeReading) {
    struct Case {
        const char* text;
        const char* normal;  // "" when it does not read
    };
    // Only a lowercase v is stripped, any number of times, and only at the front. What remains
    // must still read, so v alone, vv, or v followed by a space fail.
    const Case cases[] = {
        {"v1.2.0", "1.2.0"}, {"vv1.2.0", "1.2.0"}, {"1.2.0", "1.2.0"},
        {"V1.2.0", ""},      {"v", ""},            {"vv", ""},
        {"v 1.2.0", ""},     {"1.2.0v", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const core::Result<core::SemanticVersion> parsed = parse_version_text(c.text);
        EXPECT_EQ(parsed ? semver_text(*parsed) : std::string(), c.normal);
    }
}

// Pre-releases rank below their release, numeric identifiers compare by value (beta.2 below
// beta.11), and a longer identifier list ranks above its prefix. Build metadata orders only
// versions of equal precedence: rc.1+build sits above rc.1 and below 1.0.0.
TEST(SemverRulesTest, PrecedenceThenBuildMetadata) {
    // Each version ranks strictly below the next one.
    const char* ascending[] = {
        "0.9.9",
        "1.0.0-alpha",
        "1.0.0-alpha.1",
        "1.0.0-alpha.beta",
        "1.0.0-beta",
        "1.0.0-beta.2",
        "1.0.0-beta.11",
        "1.0.0-rc.1",
        "1.0.0-rc.1+build",
        "1.0.0",
        "1.0.0+1",
        "1.0.0+1.1",
        "1.0.0+2",
        "1.0.0+10",
        "1.0.0+a",
        "1.0.0+b",
        "1.0.1",
        "1.2.0",
        "1.10.0",
        "2.0.0",
    };
    for (std::size_t i = 0; i < std::size(ascending); ++i) {
        for (std::size_t j = 0; j < std::size(ascending); ++j) {
            SCOPED_TRACE(std::string(ascending[i]) + " <=> " + ascending[j]);
            const auto a = parse_semver(ascending[i]);
            const auto b = parse_semver(ascending[j]);
            ASSERT_TRUE(a && b);
            // Each pair is checked against the order of its indices, which covers less, equal and
            // greater at once. For example, i=1 and j=9 must give less, and i equal to j must give
            // equal.
            EXPECT_TRUE(compare_semver(*a, *b) == (i <=> j));
        }
    }
}

// 01 and 1 have the same numeric value but are different build text, so they compare unequal.
TEST(SemverRulesTest, BuildNumbersEqualInValueStillDiffer) {
    const auto padded = parse_semver("1.0.0+01");
    const auto plain = parse_semver("1.0.0+1");
    const auto two = parse_semver("1.0.0+2");
    ASSERT_TRUE(padded && plain && two);
    EXPECT_TRUE(compare_semver(*padded, *plain) != 0);
    // Writing 0 <=> r reverses r, so swapping the operands must give the reversed result.
    EXPECT_TRUE(compare_semver(*padded, *plain) == (0 <=> compare_semver(*plain, *padded)));
    EXPECT_TRUE(compare_semver(*padded, *two) < 0);
}

}  // namespace
}  // namespace vorn::net
