// Windows command lines: each argument quoted so that the C runtime's reading
// gives it back unchanged.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/windows_text.h"

namespace vorn::core {
namespace {

// Splits a command line as the C runtime and CommandLineToArgvW do, written
// from their documented rules independently of the quoting: 2n backslashes
// before a quotation mark give n backslashes and the mark opens or closes a
// quoted part; 2n+1 give n backslashes and a literal mark; backslashes
// elsewhere are literal; space and tab outside quotes separate arguments.
std::vector<std::string> read_command_line(std::string_view line) {
    std::vector<std::string> args;
    std::string current;
    bool in_argument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '\\') {
            std::size_t count = 0;
            for (; i < line.size() && line[i] == '\\'; ++i) ++count;
            if (i < line.size() && line[i] == '"') {
                current.append(count / 2, '\\');
                if (count % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(count, '\\');
            }
            in_argument = true;
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            in_argument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_argument) args.push_back(current);
            current.clear();
            in_argument = false;
        } else {
            current += c;
            in_argument = true;
        }
        ++i;
    }
    if (in_argument) args.push_back(current);
    return args;
}

TEST(QuoteWindowsArgument, QuotesOnlyWhatWouldSplitOrVanish) {
    struct Case {
        const char* name;
        std::string argument;
        std::string quoted;
    };
    const Case cases[] = {
        {"plain", "url.dll,FileProtocolHandler", "url.dll,FileProtocolHandler"},
        {"an address", "https://example.org/a%20b?q=1#f", "https://example.org/a%20b?q=1#f"},
        {"backslashes without a quotation mark", R"(C:\dir\file.exe)", R"(C:\dir\file.exe)"},
        {"a final backslash without quoting", R"(no\space\)", R"(no\space\)"},
        {"empty", "", R"("")"},
        {"a space", "tel:+33 1 23", R"("tel:+33 1 23")"},
        {"a tab", "a\tb", "\"a\tb\""},
        {"a line feed", "a\nb", "\"a\nb\""},
        {"a vertical tab", "a\vb", "\"a\vb\""},
        {"a quotation mark", R"(mailto:"a"@x)", R"("mailto:\"a\"@x")"},
        {"a quotation mark cannot close the argument early", R"(" /S /D=C:\evil)", R"("\" /S /D=C:\evil")"},
        {"backslashes before a quotation mark", R"(a\\"b)", R"("a\\\\\"b")"},
        {"a final backslash once quoted", R"(C:\Program Files\)", R"("C:\Program Files\\")"},
        {"backslashes inside stay single", R"(C:\Program Files\VORN)", R"("C:\Program Files\VORN")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quote_windows_argument(c.argument), c.quoted);
    }
}

TEST(WindowsCommandLine, ReadsBackAsTheSameArguments) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"the system opener", {R"(C:\Windows\System32\rundll32.exe)", "url.dll,FileProtocolHandler", "tel:+33 1 23"}},
        {"empty arguments keep their place", {"program", "", "x", ""}},
        {"quotation marks and backslashes", {"program", R"(\"a\\" b\)", R"(\\\")", R"(")", R"(\)"}},
        {"spaces at both ends", {"program", "  padded  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = windows_command_line(c.args);
        EXPECT_EQ(read_command_line(line), c.args) << line;
    }
    EXPECT_EQ(windows_command_line({"a", "b c", "d"}), R"(a "b c" d)");
}

}  // namespace
}  // namespace vorn::core
