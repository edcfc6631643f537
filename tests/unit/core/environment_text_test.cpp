// Environment variables read as UTF-8 text.

#include "core/environment_text.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

namespace vorn::core {
namespace {

// Each value, with non-ASCII letters from several scripts, is set for one loop pass and must read
// back as the same UTF-8 bytes; once the variable is removed the result is std::nullopt, not an
// empty string.
TEST(EnvironmentText, ValuesComeBackAsUtf8) {
    const char* const values[] = {"C:\\Users\\Łukasz é 张\\AppData", "https://proxy.example:8080", "张伟"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        test::EnvVar variable("VORN_TEST_TEXT", std::string(value));
        EXPECT_EQ(environment_text("VORN_TEST_TEXT"), value);
    }
    test::EnvVar unset("VORN_TEST_TEXT", std::nullopt);
    EXPECT_EQ(environment_text("VORN_TEST_TEXT"), std::nullopt);
}

}  // namespace
}  // namespace vorn::core
