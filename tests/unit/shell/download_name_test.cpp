// The names downloads are saved under, by the rules of each file system.
// Needs nothing but the shell's name rule: it runs on Windows as well.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "shell/download_name.h"

namespace vorn::test {
namespace {

using shell::NameRules;

TEST(DownloadNameTest, CleanedByTheRulesOfEachSystem) {
    struct Case {
        std::string name;
        std::string posix;
        std::string windows;
    };
    const Case cases[] = {
        // Ordinary names stay as they are.
        {"rapport.pdf", "rapport.pdf", "rapport.pdf"},
        {"Compte rendu \u00e9t\u00e9 (2).txt", "Compte rendu \u00e9t\u00e9 (2).txt", "Compte rendu \u00e9t\u00e9 (2).txt"},
        {"rapport%20final.pdf", "rapport%20final.pdf", "rapport%20final.pdf"},
        // Control characters, a NUL included, on every system.
        {"a\nb\rc.txt", "a_b_c.txt", "a_b_c.txt"},
        {std::string("avant\0apres.txt", 15), "avant_apres.txt", "avant_apres.txt"},
        {"tab\t\x7f.txt", "tab__.txt", "tab__.txt"},
        {"c1\u0085\u009f.txt", "c1__.txt", "c1__.txt"},
        // Bidirectional controls: the override would show "invoicexe.pdf".
        {"invoice\u202efdp.exe", "invoice_fdp.exe", "invoice_fdp.exe"},
        {"\u202a\u202b\u202c\u202d\u202e.txt", "_____.txt", "_____.txt"},
        {"\u2066\u2067\u2068\u2069.txt", "____.txt", "____.txt"},
        {"\u2029\u206a.txt", "\u2029\u206a.txt", "\u2029\u206a.txt"},
        // Invalid UTF-8 reads as U+FFFD.
        {"caf\xe9.txt", "caf\ufffd.txt", "caf\ufffd.txt"},
        // What Linux forbids, and what Windows forbids besides.
        {"a/b.txt", "a_b.txt", "a_b.txt"},
        {"a\\b.txt", "a\\b.txt", "a_b.txt"},
        {"notes: \"2024\" <v1> | a*b?.txt", "notes: \"2024\" <v1> | a*b?.txt", "notes_ _2024_ _v1_ _ a_b_.txt"},
        {"flux.txt:cache", "flux.txt:cache", "flux.txt_cache"},
        // Device names of Windows, with or without an extension, in any case.
        {"CON", "CON", "_CON"},
        {"con.txt", "con.txt", "_con.txt"},
        {"Nul.tar.gz", "Nul.tar.gz", "_Nul.tar.gz"},
        {"prn", "prn", "_prn"},
        {"AUX.csv", "AUX.csv", "_AUX.csv"},
        {"COM1", "COM1", "_COM1"},
        {"com9.log", "com9.log", "_com9.log"},
        {"LPT5.txt", "LPT5.txt", "_LPT5.txt"},
        {"CON .txt", "CON .txt", "_CON .txt"},
        {"COM0", "COM0", "COM0"},
        {"COM10.txt", "COM10.txt", "COM10.txt"},
        {"LPT", "LPT", "LPT"},
        {"CONSOLE.txt", "CONSOLE.txt", "CONSOLE.txt"},
        {"mon CON.txt", "mon CON.txt", "mon CON.txt"},
        // A final dot or space, which Windows would drop.
        {"rapport.", "rapport.", "rapport_"},
        {"rapport ", "rapport ", "rapport_"},
        {"a..", "a..", "a._"},
        {"NUL.", "NUL.", "_NUL_"},
        // Leading dots, which would hide the file.
        {".bashrc", "bashrc", "bashrc"},
        {"..profile", "profile", "profile"},
        {"...rapport.pdf", "rapport.pdf", "rapport.pdf"},
        {"._", "_", "_"},
        {".\n.txt", "_.txt", "_.txt"},
        {".con.txt", "con.txt", "_con.txt"},
        {". ", " ", "_"},
        // Too long with the web view's working suffix: shortened, the
        // extension kept.
        {std::string(300, 'a') + ".txt", std::string(242, 'a') + ".txt", std::string(242, 'a') + ".txt"},
        {"." + std::string(250, 'b'), std::string(246, 'b'), std::string(246, 'b')},
        // Nothing left of a name: the default name.
        {"", "telechargement-vorn", "telechargement-vorn"},
        {".", "telechargement-vorn", "telechargement-vorn"},
        {"..", "telechargement-vorn", "telechargement-vorn"},
        {"...", "telechargement-vorn", "telechargement-vorn"},
        {"\n", "_", "_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shell::clean_download_name(c.name, NameRules::posix), c.posix);
        EXPECT_EQ(shell::clean_download_name(c.name, NameRules::windows), c.windows);
    }
}

// Names longer than 246 units leave no room for ".download" in a name of
// 255: UTF-8 bytes on Linux, UTF-16 units on Windows.
TEST(DownloadNameTest, VariantsFitWithTheWorkingSuffixCutOnACharacterBoundary) {
    const auto repeat = [](std::string_view text, std::size_t times) {
        std::string out;
        for (std::size_t i = 0; i < times; ++i) out += text;
        return out;
    };
    const std::string euro = "\u20ac";       // 3 bytes, 1 UTF-16 unit
    const std::string calendar = "\U0001f4c5";  // 4 bytes, 2 UTF-16 units
    struct Case {
        const char* what;
        std::string name;
        unsigned number;
        std::string posix;
        std::string windows;
    };
    const Case cases[] = {
        {"short names stay", "rapport.pdf", 0, "rapport.pdf", "rapport.pdf"},
        {"numbered before the extension", "rapport.pdf", 2, "rapport (2).pdf", "rapport (2).pdf"},
        {"the last extension", "archive.tar.gz", 1, "archive.tar (1).gz", "archive.tar (1).gz"},
        {"no extension", "telechargement-vorn", 1, "telechargement-vorn (1)", "telechargement-vorn (1)"},
        {"an empty extension", "rapport.", 1, "rapport. (1)", "rapport. (1)"},
        {"a dot before words is no extension", "Notes v1.2 final", 1, "Notes v1.2 final (1)", "Notes v1.2 final (1)"},
        {"16 characters make an extension", "a.0123456789abcdef", 1, "a (1).0123456789abcdef",
         "a (1).0123456789abcdef"},
        {"17 do not", "a.0123456789abcdefg", 1, "a.0123456789abcdefg (1)", "a.0123456789abcdefg (1)"},
        {"246 units fit", repeat("a", 242) + ".pdf", 0, repeat("a", 242) + ".pdf", repeat("a", 242) + ".pdf"},
        {"247 units do not", repeat("a", 243) + ".pdf", 0, repeat("a", 242) + ".pdf", repeat("a", 242) + ".pdf"},
        {"the number and the extension kept", repeat("a", 242) + ".pdf", 1, repeat("a", 238) + " (1).pdf",
         repeat("a", 238) + " (1).pdf"},
        {"a longer number", repeat("a", 242) + ".pdf", 12, repeat("a", 237) + " (12).pdf",
         repeat("a", 237) + " (12).pdf"},
        {"a name of 250 bytes", repeat(euro, 82) + ".pdf", 0, repeat(euro, 80) + ".pdf", repeat(euro, 82) + ".pdf"},
        {"three-byte characters", repeat(euro, 250) + ".pdf", 0, repeat(euro, 80) + ".pdf",
         repeat(euro, 242) + ".pdf"},
        {"four-byte characters", repeat(calendar, 130) + ".txt", 0, repeat(calendar, 60) + ".txt",
         repeat(calendar, 121) + ".txt"},
        {"a multi-byte extension", repeat("a", 300) + "." + repeat(euro, 3), 1,
         repeat("a", 232) + " (1)." + repeat(euro, 3), repeat("a", 238) + " (1)." + repeat(euro, 3)},
        {"without extension, cut at the end", repeat("a", 300), 0, repeat("a", 246), repeat("a", 246)},
        {"a long dotted tail is cut", "Notes v1.2 " + repeat("b", 300), 0, "Notes v1.2 " + repeat("b", 235),
         "Notes v1.2 " + repeat("b", 235)},
        {"a cut that ends in a space", repeat("a", 245) + " " + repeat("b", 9), 0, repeat("a", 245) + " ",
         repeat("a", 245) + "_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shell::download_name_variant(c.name, c.number, NameRules::posix), c.posix);
        EXPECT_EQ(shell::download_name_variant(c.name, c.number, NameRules::windows), c.windows);
    }
}

TEST(DownloadNameTest, TheSystemsOwnRulesByDefault) {
#ifdef _WIN32
    EXPECT_EQ(shell::SYSTEM_NAME_RULES, NameRules::windows);
#else
    EXPECT_EQ(shell::SYSTEM_NAME_RULES, NameRules::posix);
#endif
    EXPECT_EQ(shell::clean_download_name("a:b"), shell::clean_download_name("a:b", shell::SYSTEM_NAME_RULES));
}

}  // namespace
}  // namespace vorn::test
