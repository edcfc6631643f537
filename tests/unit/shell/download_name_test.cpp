// The names downloads are saved under, by the rules of each file system.
// Needs nothing but the shell's name rule: it runs on Windows as well.

#include <gtest/gtest.h>

#include <string>

#include "shell/download_name.h"

namespace vorn::test {
namespace {

using shell::NameRules;

TEST(DownloadNameTest, CleanedByTheRulesOfEachSystem) {
    struct Case {
        std::string name;
        const char* posix;
        const char* windows;
    };
    const Case cases[] = {
        // Ordinary names stay as they are.
        {"rapport.pdf", "rapport.pdf", "rapport.pdf"},
        {"Compte rendu \u00e9t\u00e9 (2).txt", "Compte rendu \u00e9t\u00e9 (2).txt", "Compte rendu \u00e9t\u00e9 (2).txt"},
        {"rapport%20final.pdf", "rapport%20final.pdf", "rapport%20final.pdf"},
        {".bashrc", ".bashrc", ".bashrc"},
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
        // Nothing left of a name: the default name.
        {"", "telechargement-vorn", "telechargement-vorn"},
        {".", "telechargement-vorn", "telechargement-vorn"},
        {"..", "telechargement-vorn", "telechargement-vorn"},
        {"...", "telechargement-vorn", "telechargement-vorn"},
        {"._", "._", "._"},
        {"\n", "_", "_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shell::clean_download_name(c.name, NameRules::posix), c.posix);
        EXPECT_EQ(shell::clean_download_name(c.name, NameRules::windows), c.windows);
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
