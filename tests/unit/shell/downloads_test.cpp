// Downloads of platform pages: where they are saved, the running-downloads
// record and the page's notices at the start and at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "shell/downloads.h"
#include "shell/page_alerts.h"

namespace vorn::test {
namespace {

namespace fs = std::filesystem;

using shell::AlertKind;
using shell::alert_script;

// Takes the last path segment of an address as written: percent escapes stay escaped, raw UTF-8
// comes back percent-encoded, and query and fragment are dropped. An empty segment, a data: or
// blob: address, text that is no address, and a segment written as "%2E%2E" all give the default
// name. Leading dots survive here, as in ".bashrc" and "...", because cleaning is left to later
// steps.
TEST(DownloadFileNameTest, LastSegmentAsWritten) {
    struct Case {
        const char* address;
        const char* name;
    };
    const Case cases[] = {
        {"https://agenda.example/media/rapport.pdf", "rapport.pdf"},
        {"https://agenda.example/media/rapport%20final.pdf", "rapport%20final.pdf"},
        {"https://agenda.example/media/%C3%A9t%C3%A9.pdf", "%C3%A9t%C3%A9.pdf"},
        {"https://agenda.example/media/\xC3\xA9t\xC3\xA9.pdf", "%C3%A9t%C3%A9.pdf"},
        {"https://agenda.example/media/archive.tar.gz?version=2#haut", "archive.tar.gz"},
        {"https://agenda.example/media/a%2Fb", "a%2Fb"},
        {"file:///home/moi/notes.txt", "notes.txt"},
        {"https://agenda.example/media/", "telechargement-vorn"},
        {"https://agenda.example/", "telechargement-vorn"},
        {"https://agenda.example", "telechargement-vorn"},
        {"https://agenda.example/media/.bashrc", ".bashrc"},
        {"https://agenda.example/media/...", "..."},
        {"https://agenda.example/media/%2E%2E", "telechargement-vorn"},
        {"https://agenda.example/media/.%2E.x", ".%2E.x"},
        {"data:text/plain,bonjour", "telechargement-vorn"},
        {"blob:https://agenda.example/0f3c2a", "telechargement-vorn"},
        {"pas une adresse", "telechargement-vorn"},
        {"", "telechargement-vorn"},
    };
    for (const Case& c : cases) {
        // Each failing expectation is labelled with the address that caused it.
        SCOPED_TRACE(c.address);
        EXPECT_EQ(shell::download_file_name(c.address), c.name);
    }
}

// claim_destination first shortens the name, as variant 0 does, then offers that name and each
// numbered variant to the callback in turn. A "taken" answer moves it to the next number, "made"
// returns that path, and "failed" stops with no path. For example, 300 'a' plus ".pdf" is first
// cut to the 242-'a' name; that name is taken, so "aaa…(238) (1).pdf" follows.
TEST(ClaimDestinationTest, NumberedBeforeTheExtensionUntilOneIsReserved) {
    const fs::path folder = "/dl";
    // 242 + 4 = 246 units, the longest name that still leaves room for ".download" within 255.
    const std::string longest = std::string(242, 'a') + ".pdf";
    struct Case {
        std::string name;
        std::vector<std::string> taken;
        std::optional<std::string> failing;  // the name whose reservation fails
        std::optional<std::string> chosen;
    };
    const Case cases[] = {
        {"rapport.pdf", {}, std::nullopt, "rapport.pdf"},
        {"rapport.pdf", {"rapport.pdf"}, std::nullopt, "rapport (1).pdf"},
        {"rapport.pdf", {"rapport.pdf", "rapport (1).pdf", "rapport (2).pdf"}, std::nullopt, "rapport (3).pdf"},
        {"archive.tar.gz", {"archive.tar.gz"}, std::nullopt, "archive.tar (1).gz"},
        {"telechargement-vorn", {"telechargement-vorn"}, std::nullopt, "telechargement-vorn (1)"},
        {".bashrc", {".bashrc"}, std::nullopt, ".bashrc (1)"},
        {"\u00e9t\u00e9.txt", {"\u00e9t\u00e9.txt"}, std::nullopt, "\u00e9t\u00e9 (1).txt"},
        {longest, {longest}, std::nullopt, std::string(238, 'a') + " (1).pdf"},
        {std::string(300, 'a') + ".pdf", {longest}, std::nullopt, std::string(238, 'a') + " (1).pdf"},
        {"rapport.pdf", {}, "rapport.pdf", std::nullopt},
        {"rapport.pdf", {"rapport.pdf"}, "rapport (1).pdf", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        // The callback stands in for the reservation on disk. It records every name asked for, in
        // order, and answers from the case's taken list.
        const std::optional<fs::path> chosen = shell::claim_destination(folder, c.name, [&](const fs::path& path) {
            EXPECT_EQ(path.parent_path(), folder);
            // The name goes through u8string so non-ASCII names such as "été" compare as UTF-8
            // bytes whatever the platform's native path encoding.
            const std::u8string name = path.filename().u8string();
            asked.emplace_back(name.begin(), name.end());
            // An empty optional never equals a string, so with no failing name set this test never
            // fires.
            if (asked.back() == c.failing) return shell::Reservation::failed;
            const bool taken = std::find(c.taken.begin(), c.taken.end(), asked.back()) != c.taken.end();
            return taken ? shell::Reservation::taken : shell::Reservation::made;
        });
        // Only presence is compared first, so the nullopt cases skip the path comparison below.
        EXPECT_EQ(chosen.has_value(), c.chosen.has_value());
        if (chosen && c.chosen) {
            EXPECT_EQ(*chosen, folder / fs::path(std::u8string(c.chosen->begin(), c.chosen->end())));
        }
        // One call per taken name plus the final one, whether it succeeded or failed, so no extra
        // reservation is ever attempted.
        EXPECT_EQ(asked.size(), c.taken.size() + 1);
    }
}

// download_folder uses the looked-up Downloads folder only when the lookup succeeded and gave an
// absolute path. Otherwise it uses the temporary folder if that is absolute, and otherwise gives
// nothing. Empty and relative paths count as unusable.
TEST(DownloadFolderTest, TheDownloadsFolderElseTheTemporaryFolderEachOnlyAbsolute) {
    const fs::path downloads = fs::path("/home/ana") / "Téléchargements";
    const fs::path temporary = fs::path("/tmp");
    // A failed lookup result, the input for the cases where no Downloads folder was found.
    const core::Result<fs::path> not_found = core::fail("Dossier Téléchargements introuvable.");
    struct Case {
        const char* name;
        core::Result<fs::path> downloads;
        std::optional<fs::path> temporary;
        std::optional<fs::path> folder;
    };
    const Case cases[] = {
        {"the Downloads folder", downloads, temporary, downloads},
        {"the Downloads folder without a temporary one", downloads, std::nullopt, downloads},
        {"no Downloads folder", not_found, temporary, temporary},
        {"an empty Downloads folder", fs::path(), temporary, temporary},
        {"a relative Downloads folder", fs::path("Téléchargements"), temporary, temporary},
        {"neither", not_found, std::nullopt, std::nullopt},
        {"a relative temporary folder", not_found, fs::path("tmp"), std::nullopt},
        {"an empty temporary folder", fs::path(), fs::path(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets downloads and temporary independently, so every fallback branch is
        // reached.
        EXPECT_EQ(shell::download_folder(c.downloads, c.temporary), c.folder);
    }
}

TEST(DownloadMessagesTest, FrenchTextsWithTheName) {
    EXPECT_EQ(shell::download_started_message("a.pdf"),
              "Téléchargement de « a.pdf » dans votre dossier Téléchargements\u2026");
    EXPECT_EQ(shell::download_succeeded_message("a.pdf"), "« a.pdf » est enregistré dans Téléchargements.");
    EXPECT_EQ(shell::download_failed_message("a.pdf"), "Le téléchargement de « a.pdf » a échoué.");
}

// SetUp makes the Downloads folder under the scratch directory, points the app at it, and opens a
// window labelled "main". The helpers then drive handle_download on that window's fake.
class DownloadsTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        fs::create_directories(downloads);
        app.downloads_folder = downloads;
        fw::WindowSpec window_spec;
        window_spec.label = "main";
        window_spec.url = "https://agenda.example/agenda/";
        // Without the window, main would stay null and every start or finish would dereference it.
        ASSERT_TRUE(app.create_window(std::move(window_spec)).ok());
        main = app.fake("main");
    }

    // An empty proposed path means the page proposed no destination. handle_download writes the
    // chosen destination back into the event; an empty path there means the download was
    // cancelled.
    fs::path start(const std::string& address, fs::path proposed = {}) {
        fw::DownloadStart download{address, std::move(proposed)};
        shell::handle_download(app, *main, download);
        return download.destination;
    }
    void finish(const std::string& address, bool success) {
        // Ends without a path, so any reservation left by start stays on disk unless a case
        // removes it.
        shell::handle_download(app, *main, fw::DownloadEnd{address, std::nullopt, success});
    }
    std::map<std::string, std::string> running() {
        // Copies the running-downloads record, address to saved name, while holding its lock, so
        // checks don't race the handler.
        auto guard = state->downloads.lock();
        return *guard;
    }
    // An empty file of its own stands at `path`.
    static bool is_reservation(const fs::path& path) {
        // symlink_status keeps a link from counting as a reservation even when it points at an
        // empty file.
        return fs::is_regular_file(fs::symlink_status(path)) && fs::file_size(path) == 0;
    }

    // Built from scratch, which the base fixture sets up before this member is initialised.
    const fs::path downloads = scratch / "Téléchargements";
    std::shared_ptr<FakeWindow> main;
};

// An absolute proposal is kept as it is, folder and numbered name included. The file is reserved
// there, the record keeps only the file name, and the finish clears the entry.
TEST_F(DownloadsTest, AProposalKeepsItsFolderAndNameReservedAndShown) {
    const fs::path proposed = scratch / "ailleurs" / "rapport (3).pdf";
    EXPECT_EQ(start("https://agenda.example/media/rapport.pdf", proposed), proposed);
    EXPECT_TRUE(is_reservation(proposed));
    EXPECT_EQ(running(), (std::map<std::string, std::string>{{"https://agenda.example/media/rapport.pdf", "rapport (3).pdf"}}));
    finish("https://agenda.example/media/rapport.pdf", true);
    EXPECT_EQ(main->scripts,
              (std::vector<std::string>{
                  alert_script(AlertKind::Info, "Téléchargement de « rapport (3).pdf » dans votre dossier Téléchargements…"),
                  alert_script(AlertKind::Success, "« rapport (3).pdf » est enregistré dans Téléchargements.")}));
    EXPECT_TRUE(running().empty());
}

// With no proposal, or a relative one as in the note.txt case, the file goes to the Downloads
// folder under the address's name after cleaning. That is why ".config" loses its dot and
// "..%2Fprofile" its two dots.
TEST_F(DownloadsTest, WithoutAProposalTheDownloadsFolderAndTheAddressName) {
    struct Case {
        const char* address;
        fs::path proposed;
        const char* name;
    };
    const Case cases[] = {
        {"https://agenda.example/media/rapport%20final.pdf", {}, "rapport%20final.pdf"},
        {"https://agenda.example/media/", {}, "telechargement-vorn"},
        {"data:text/plain,bonjour", {}, "telechargement-vorn"},
        {"https://agenda.example/media/note.txt", "relatif/propose.txt", "note.txt"},
        {"https://agenda.example/media/.config", {}, "config"},
        {"https://agenda.example/media/..%2Fprofile", {}, "%2Fprofile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        main->scripts.clear();
        EXPECT_EQ(start(c.address, c.proposed), downloads / c.name);
        EXPECT_TRUE(is_reservation(downloads / c.name));
        EXPECT_EQ(running().at(c.address), c.name);
        EXPECT_EQ(main->scripts, std::vector<std::string>{alert_script(
                                     AlertKind::Info, shell::download_started_message(c.name))});
        finish(c.address, true);
        // Finish leaves the reservation on disk, so it is deleted to keep the folder as the next
        // case expects.
        fs::remove(downloads / c.name);
    }
}

TEST_F(DownloadsTest, TheDownloadsFolderIsMadeWhenMissing) {
    fs::remove_all(downloads);
    // The folder was removed above, so this shows start creating it again before reserving.
    EXPECT_EQ(start("https://agenda.example/media/a.pdf"), downloads / "a.pdf");
    EXPECT_TRUE(is_reservation(downloads / "a.pdf"));
}

TEST_F(DownloadsTest, EveryNameIsCleanedAndTheNoticesShowTheSavedName) {
    // 250 bytes: with ".download" too long for a name of 255.
    const std::string long_name = std::string(246, 'r') + ".pdf";
    const std::string shortened_name = std::string(242, 'r') + ".pdf";
    struct Case {
        std::string address;
        fs::path proposed;
        const char* saved;
    };
    const Case cases[] = {
        {"https://agenda.example/media/x", downloads / "invoice\u202efdp.exe", "invoice_fdp.exe"},
        {"https://agenda.example/media/y", downloads / "ligne\nsuite.txt", "ligne_suite.txt"},
        {"https://agenda.example/media/z", downloads / std::string("avant\0apres.txt", 15), "avant_apres.txt"},
        {"https://agenda.example/media/w", downloads / "...", "telechargement-vorn"},
        {"https://agenda.example/media/%E2%80%AEfdp.exe", {}, "%E2%80%AEfdp.exe"},
        {"https://agenda.example/media/v", downloads / ".bashrc", "bashrc"},
        {"https://agenda.example/media/u", downloads / long_name, shortened_name.c_str()},
        {"https://agenda.example/media/" + long_name, {}, shortened_name.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        main->scripts.clear();
        EXPECT_EQ(start(c.address, c.proposed), downloads / c.saved);
        EXPECT_TRUE(is_reservation(downloads / c.saved));
        finish(c.address, true);
        EXPECT_EQ(main->scripts,
                  (std::vector<std::string>{alert_script(AlertKind::Info, shell::download_started_message(c.saved)),
                                            alert_script(AlertKind::Success, shell::download_succeeded_message(c.saved))}));
        fs::remove(downloads / c.saved);
    }
}

// Every name from "rapport.pdf" to "rapport (4).pdf" is unusable. Number 4 is out only because
// "rapport (4).pdf.download", the working file's name, is already a link. Both without a proposal
// and when proposing an existing file, the claim lands on (5).
TEST_F(DownloadsTest, NoDestinationReplacesAnythingNorWritesThroughALink) {
    // Each name is taken, by a file, a folder, a link (dangling or not), or
    // the web view's working file of a download of that name.
    write_bytes(downloads / "rapport.pdf", "déjà là");
    fs::create_directories(downloads / "rapport (1).pdf");
    fs::create_symlink(scratch / "nulle-part.pdf", downloads / "rapport (2).pdf");
    write_bytes(scratch / "cible.pdf", "cible");
    fs::create_symlink(scratch / "cible.pdf", downloads / "rapport (3).pdf");
    fs::create_symlink(scratch / "encore-nulle-part", downloads / "rapport (4).pdf.download");
    // The empty path stands for no proposal; the second runs the same claim with a proposal of a
    // file that already exists.
    for (const fs::path& proposed : {fs::path(), downloads / "rapport.pdf"}) {
        SCOPED_TRACE(proposed.string());
        main->scripts.clear();
        EXPECT_EQ(start("https://agenda.example/media/rapport.pdf", proposed), downloads / "rapport (5).pdf");
        EXPECT_TRUE(is_reservation(downloads / "rapport (5).pdf"));
        EXPECT_EQ(main->scripts, std::vector<std::string>{alert_script(
                                     AlertKind::Info, shell::download_started_message("rapport (5).pdf"))});
        finish("https://agenda.example/media/rapport.pdf", false);
        fs::remove(downloads / "rapport (5).pdf");
    }
    // The existing file and the linked target keep their content, and no dangling link target gets
    // created.
    EXPECT_EQ(read_bytes(downloads / "rapport.pdf"), "déjà là");
    EXPECT_EQ(read_bytes(scratch / "cible.pdf"), "cible");
    EXPECT_FALSE(fs::exists(scratch / "nulle-part.pdf"));
    EXPECT_FALSE(fs::exists(scratch / "encore-nulle-part"));
    EXPECT_FALSE(fs::exists(downloads / "rapport (4).pdf"));
}

TEST_F(DownloadsTest, ADownloadStillRunningHoldsItsName) {
    EXPECT_EQ(start("https://agenda.example/media/a/rapport.pdf"), downloads / "rapport.pdf");
    // Its name is held even once its reservation is gone.
    fs::remove(downloads / "rapport.pdf");
    // The addresses differ, yet the name still held by the first download forces the second onto
    // "(1)" although no file stands at "rapport.pdf".
    EXPECT_EQ(start("https://agenda.example/media/b/rapport.pdf", downloads / "rapport.pdf"), downloads / "rapport (1).pdf");
}

TEST_F(DownloadsTest, AFailedDownloadGivesBackTheNameItReserved) {
    const std::string address = "https://agenda.example/media/rapport.pdf";
    const fs::path chosen = start(address);
    // A failed end that names its path deletes the empty reservation. symlink_status confirms that
    // nothing, not even a link, is left.
    shell::handle_download(app, *main, fw::DownloadEnd{address, chosen, false});
    EXPECT_FALSE(fs::exists(fs::symlink_status(chosen)));

    // A file that was filled, or that another one replaced, stays.
    EXPECT_EQ(start(address), chosen);
    write_bytes(chosen, "contenu");
    shell::handle_download(app, *main, fw::DownloadEnd{address, chosen, false});
    EXPECT_EQ(read_bytes(chosen), "contenu");
    // chosen still holds its content, so this claim takes another name.
    const fs::path second = start(address);
    fs::remove(second);
    fs::create_symlink(scratch / "ailleurs", second);
    shell::handle_download(app, *main, fw::DownloadEnd{address, second, false});
    EXPECT_TRUE(fs::is_symlink(second));

    // A finished download keeps its file.
    const fs::path third = start(address);
    // Success leaves the empty reservation in place for the web view to fill.
    shell::handle_download(app, *main, fw::DownloadEnd{address, third, true});
    EXPECT_TRUE(is_reservation(third));
}

TEST_F(DownloadsTest, ANameThatCannotBeReservedCancelsTheDownloadAndStillNamesIt) {
    // Its folder cannot be made: a file stands in its place.
    write_bytes(scratch / "fichier", "");
    const std::string name = "rapport.txt";
    // A regular file stands where the proposed folder would be, so the reservation cannot be made
    // and the destination comes back empty. The record still keeps the name, so the failure notice
    // names it.
    EXPECT_EQ(start("https://agenda.example/media/x", scratch / "fichier" / name), fs::path());
    finish("https://agenda.example/media/x", false);
    EXPECT_EQ(main->scripts,
              (std::vector<std::string>{alert_script(AlertKind::Info, shell::download_started_message(name)),
                                        alert_script(AlertKind::Error, shell::download_failed_message(name))}));
}

TEST_F(DownloadsTest, WithoutADownloadsFolderTheTemporaryFolder) {
    // Points the temporary folder at scratch/tmp through TMPDIR, and makes that folder exist,
    // before the Downloads folder is cleared.
    EnvVar tmpdir{"TMPDIR", (scratch / "tmp").string()};
    fs::create_directories(scratch / "tmp");
    app.downloads_folder.reset();
    EXPECT_EQ(start("https://agenda.example/media/rapport.pdf"), scratch / "tmp" / "rapport.pdf");
}

TEST_F(DownloadsTest, FailureAndTheNameOfAnUnrecordedDownload) {
    start("https://agenda.example/media/a.pdf", scratch / "a.pdf");
    main->scripts.clear();
    finish("https://agenda.example/media/a.pdf", false);
    // This address was never started, so the success notice falls back to "le fichier".
    finish("https://agenda.example/media/inconnu.pdf", true);
    EXPECT_EQ(main->scripts,
              (std::vector<std::string>{alert_script(AlertKind::Error, "Le téléchargement de « a.pdf » a échoué."),
                                        alert_script(AlertKind::Success, "« le fichier » est enregistré dans Téléchargements.")}));
}

// The record is keyed by address, so the second start replaced the first entry with "a (1).pdf".
// The first finish takes that name, and the second finds none.
TEST_F(DownloadsTest, TwoDownloadsOfOneAddressTheSecondToFinishIsUnnamed) {
    start("https://agenda.example/media/a.pdf", scratch / "a.pdf");
    start("https://agenda.example/media/a.pdf", scratch / "a (1).pdf");
    main->scripts.clear();
    finish("https://agenda.example/media/a.pdf", true);
    finish("https://agenda.example/media/a.pdf", true);
    EXPECT_EQ(main->scripts,
              (std::vector<std::string>{alert_script(AlertKind::Success, shell::download_succeeded_message("a (1).pdf")),
                                        alert_script(AlertKind::Success, shell::download_succeeded_message("le fichier"))}));
}

TEST_F(DownloadsTest, APoisonedRecordCostsOnlyTheFinalName) {
    // Once the record is poisoned, start still reserves the file and names it from its own choice.
    // Only the finish, which must read the record, loses the name.
    state->downloads.poison();
    start("https://agenda.example/media/a.pdf", scratch / "a.pdf");
    finish("https://agenda.example/media/a.pdf", true);
    EXPECT_EQ(main->scripts,
              (std::vector<std::string>{alert_script(AlertKind::Info, shell::download_started_message("a.pdf")),
                                        alert_script(AlertKind::Success, shell::download_succeeded_message("le fichier"))}));
}

TEST_F(DownloadsTest, APageThatCannotBeReachedLosesItsNoticesOnly) {
    // Making every script evaluation fail shows that notices are lost while the record still gains
    // and loses its entry.
    main->failing.insert("eval");
    EXPECT_EQ(start("https://agenda.example/media/a.pdf"), downloads / "a.pdf");
    EXPECT_EQ(running().size(), 1u);
    finish("https://agenda.example/media/a.pdf", true);
    EXPECT_TRUE(running().empty());
}

// The script runs only if window.VORNAlerts exists and holds a function for the kind. The message
// is passed as a JSON string: quotes, backslashes and control characters below 0x20 are escaped,
// while DEL, non-ASCII text and "</script>" are left as they are.
TEST(PageAlertsTest, ScriptCallsTheMethodOfItsKindWithTheMessageAsJson) {
    EXPECT_EQ(alert_script(AlertKind::Info, "Zoom : 110 %"),
              "window.VORNAlerts&&typeof VORNAlerts.info==='function'&&VORNAlerts.info(\"Zoom : 110 %\");");
    EXPECT_EQ(alert_script(AlertKind::Success, "« a » \u2026"),
              "window.VORNAlerts&&typeof VORNAlerts.success==='function'&&VORNAlerts.success(\"« a » \u2026\");");
    EXPECT_EQ(alert_script(AlertKind::Error, "\"guillemets\" \\ </script>\n\t\x01\x7f"),
              "window.VORNAlerts&&typeof VORNAlerts.error==='function'&&"
              "VORNAlerts.error(\"\\\"guillemets\\\" \\\\ </script>\\n\\t\\u0001\x7f\");");
}

}  // namespace
}  // namespace vorn::test
