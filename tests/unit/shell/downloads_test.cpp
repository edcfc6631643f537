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

TEST(DownloadFileNameTest, LastSegmentAsWrittenWithoutLeadingDots) {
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
        {"https://agenda.example/media/.bashrc", "bashrc"},
        {"https://agenda.example/media/..profile", "profile"},
        {"https://agenda.example/media/...", "telechargement-vorn"},
        {"https://agenda.example/media/%2E%2E", "telechargement-vorn"},
        {"https://agenda.example/media/.%2E.x", "%2E.x"},
        {"data:text/plain,bonjour", "telechargement-vorn"},
        {"blob:https://agenda.example/0f3c2a", "telechargement-vorn"},
        {"pas une adresse", "telechargement-vorn"},
        {"", "telechargement-vorn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(shell::download_file_name(c.address), c.name);
    }
}

TEST(FreeDestinationTest, NumberedBeforeTheExtensionUntilFree) {
    const fs::path folder = "/dl";
    struct Case {
        const char* name;
        std::vector<std::string> taken;
        const char* chosen;
    };
    const Case cases[] = {
        {"rapport.pdf", {}, "rapport.pdf"},
        {"rapport.pdf", {"rapport.pdf"}, "rapport (1).pdf"},
        {"rapport.pdf", {"rapport.pdf", "rapport (1).pdf", "rapport (2).pdf"}, "rapport (3).pdf"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
        {"telechargement-vorn", {"telechargement-vorn"}, "telechargement-vorn (1)"},
        {"rapport.", {"rapport."}, "rapport (1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path chosen = shell::free_destination(folder, c.name, [&](const fs::path& path) {
            return path.parent_path() == folder &&
                   std::find(c.taken.begin(), c.taken.end(), path.filename().string()) != c.taken.end();
        });
        EXPECT_EQ(chosen, folder / c.chosen);
    }
}

TEST(DownloadFolderTest, TheDownloadsFolderElseTheTemporaryFolderEachOnlyAbsolute) {
    const fs::path downloads = fs::path("/home/ana") / "Téléchargements";
    const fs::path temporary = fs::path("/tmp");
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
        EXPECT_EQ(shell::download_folder(c.downloads, c.temporary), c.folder);
    }
}

TEST(DownloadMessagesTest, FrenchTextsWithTheName) {
    EXPECT_EQ(shell::download_started_message("a.pdf"),
              "Téléchargement de « a.pdf » dans votre dossier Téléchargements\u2026");
    EXPECT_EQ(shell::download_succeeded_message("a.pdf"), "« a.pdf » est enregistré dans Téléchargements.");
    EXPECT_EQ(shell::download_failed_message("a.pdf"), "Le téléchargement de « a.pdf » a échoué.");
}

class DownloadsTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        fs::create_directories(downloads);
        app.downloads_folder = downloads;
        fw::WindowSpec window_spec;
        window_spec.label = "main";
        window_spec.url = "https://agenda.example/agenda/";
        ASSERT_TRUE(app.create_window(std::move(window_spec)).ok());
        main = app.fake("main");
    }

    fs::path start(const std::string& address, fs::path proposed = {}) {
        fw::DownloadStart download{address, std::move(proposed)};
        shell::handle_download(app, *main, download);
        return download.destination;
    }
    void finish(const std::string& address, bool success) {
        shell::handle_download(app, *main, fw::DownloadEnd{address, std::nullopt, success});
    }
    std::map<std::string, std::string> running() {
        auto guard = state->downloads.lock();
        return *guard;
    }

    const fs::path downloads = scratch / "Téléchargements";
    std::shared_ptr<FakeWindow> main;
};

TEST_F(DownloadsTest, AnAbsoluteProposalIsKeptAndItsNameShown) {
    const fs::path proposed = scratch / "ailleurs" / "rapport (3).pdf";
    EXPECT_EQ(start("https://agenda.example/media/rapport.pdf", proposed), proposed);
    EXPECT_EQ(running(), (std::map<std::string, std::string>{{"https://agenda.example/media/rapport.pdf", "rapport (3).pdf"}}));
    finish("https://agenda.example/media/rapport.pdf", true);
    EXPECT_EQ(main->scripts,
              (std::vector<std::string>{
                  alert_script(AlertKind::Info, "Téléchargement de « rapport (3).pdf » dans votre dossier Téléchargements…"),
                  alert_script(AlertKind::Success, "« rapport (3).pdf » est enregistré dans Téléchargements.")}));
    EXPECT_TRUE(running().empty());
}

TEST_F(DownloadsTest, AnAbsoluteProposalReplacesAnExistingFileAsTheWebViewChose) {
    write_bytes(scratch / "ailleurs" / "rapport.pdf", "ancien");
    const fs::path proposed = scratch / "ailleurs" / "rapport.pdf";
    EXPECT_EQ(start("https://agenda.example/media/rapport.pdf", proposed), proposed);
}

TEST_F(DownloadsTest, WithoutAnAbsoluteProposalTheDownloadsFolderAndTheAddressName) {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        main->scripts.clear();
        EXPECT_EQ(start(c.address, c.proposed), downloads / c.name);
        EXPECT_EQ(running().at(c.address), c.name);
        EXPECT_EQ(main->scripts, std::vector<std::string>{alert_script(
                                     AlertKind::Info, shell::download_started_message(c.name))});
        finish(c.address, true);
    }
}

TEST_F(DownloadsTest, AChosenDestinationNeverReplacesAnExistingFile) {
    write_bytes(downloads / "rapport.pdf", "déjà là");
    write_bytes(downloads / "rapport (1).pdf", "aussi");
    fs::create_symlink(scratch / "nulle-part", downloads / "rapport (2).pdf");  // dangling
    EXPECT_EQ(start("https://agenda.example/media/rapport.pdf"), downloads / "rapport (3).pdf");
    EXPECT_EQ(main->scripts, std::vector<std::string>{alert_script(
                                 AlertKind::Info, shell::download_started_message("rapport (3).pdf"))});
    EXPECT_EQ(read_bytes(downloads / "rapport.pdf"), "déjà là");
}

TEST_F(DownloadsTest, ADownloadStillRunningHoldsItsName) {
    EXPECT_EQ(start("https://agenda.example/media/a/rapport.pdf"), downloads / "rapport.pdf");
    EXPECT_EQ(start("https://agenda.example/media/b/rapport.pdf"), downloads / "rapport (1).pdf");
}

TEST_F(DownloadsTest, WithoutADownloadsFolderTheTemporaryFolder) {
    EnvVar tmpdir{"TMPDIR", (scratch / "tmp").string()};
    fs::create_directories(scratch / "tmp");
    app.downloads_folder.reset();
    EXPECT_EQ(start("https://agenda.example/media/rapport.pdf"), scratch / "tmp" / "rapport.pdf");
}

TEST_F(DownloadsTest, FailureAndTheNameOfAnUnrecordedDownload) {
    start("https://agenda.example/media/a.pdf", scratch / "a.pdf");
    main->scripts.clear();
    finish("https://agenda.example/media/a.pdf", false);
    finish("https://agenda.example/media/inconnu.pdf", true);
    EXPECT_EQ(main->scripts,
              (std::vector<std::string>{alert_script(AlertKind::Error, "Le téléchargement de « a.pdf » a échoué."),
                                        alert_script(AlertKind::Success, "« le fichier » est enregistré dans Téléchargements.")}));
}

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
    state->downloads.poison();
    start("https://agenda.example/media/a.pdf", scratch / "a.pdf");
    finish("https://agenda.example/media/a.pdf", true);
    EXPECT_EQ(main->scripts,
              (std::vector<std::string>{alert_script(AlertKind::Info, shell::download_started_message("a.pdf")),
                                        alert_script(AlertKind::Success, shell::download_succeeded_message("le fichier"))}));
}

TEST_F(DownloadsTest, APageThatCannotBeReachedLosesItsNoticesOnly) {
    main->failing.insert("eval");
    EXPECT_EQ(start("https://agenda.example/media/a.pdf"), downloads / "a.pdf");
    EXPECT_EQ(running().size(), 1u);
    finish("https://agenda.example/media/a.pdf", true);
    EXPECT_TRUE(running().empty());
}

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
