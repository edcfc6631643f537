// The update check of the shell: its endpoint, its banners for each outcome,
// manual and automatic, and Pending.

#include "shell/update_check.h"

#include <gtest/gtest.h>

#include "update_fixture.h"

namespace vorn::test {
namespace {

using shell::check_for_update;
using shell::delayed_update_check;
using shell::start_update_check;

// The exact refusal text, both as update_endpoint_for's error and as the banner a manual check
// shows.
const std::string NO_SERVER =
    "Aucun serveur de mises à jour n'est connu de cette application. Connectez-vous à un serveur VORN en https "
    "(menu de l'application), puis recommencez.";

// The public server is trimmed and reduced to its origin: the path and query are dropped, port 443
// is omitted and other ports are kept. Only a blank public server falls back to the active one. A
// public server over http or without a scheme is refused outright instead of falling back. The
// {{target}}, {{arch}} and {{current_version}} placeholders appear percent-encoded in href.
TEST(UpdateEndpointForTest, PublicServerElseActiveServer) {
    struct Case {
        const char* name;
        const char* open_server;
        const char* active;
        const char* endpoint;  // "" for the no-server refusal
    };
    const Case cases[] = {
        {"the public server", "https://pub.example", "https://agenda.example/",
         "https://pub.example/api/v1/apps/updates/agenda/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D/"},
        {"trimmed, its path dropped, port 8443 kept", " \n https://pub.example:8443/portail/?x=1 \t", "",
         "https://pub.example:8443/api/v1/apps/updates/agenda/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D/"},
        {"port 443 is not written", "https://pub.example:443", "",
         "https://pub.example/api/v1/apps/updates/agenda/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D/"},
        {"no public server: the active one", "  ", "https://agenda.example:8443/",
         "https://agenda.example:8443/api/v1/apps/updates/agenda/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D/"},
        {"no public server and no active one", "", "", ""},
        {"a public server over http", "http://pub.example", "https://agenda.example/", ""},
        {"a public server that is no URL", "pub.example", "https://agenda.example/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only active is set; everything else keeps its default.
        shell::Settings settings;
        settings.active = c.active;
        const core::Result<core::Url> endpoint = shell::update_endpoint_for(c.open_server, settings);
        // An empty expected endpoint selects the refusal branch.
        if (*c.endpoint == '\0') {
            ASSERT_FALSE(endpoint.ok());
            EXPECT_EQ(endpoint.error(), NO_SERVER);
        } else {
            ASSERT_TRUE(endpoint.ok()) << endpoint.error();
            EXPECT_EQ(endpoint->href(), c.endpoint);
        }
    }
}

// Notes are trimmed as a whole, so inner line breaks survive, and go on their own line between the
// version line and the closing sentence. Notes that are only whitespace count as none.
TEST(FoundUpdateTextTest, NotesOnTheirOwnLineOnlyWhenThereAreAny) {
    struct Case {
        std::optional<std::string> notes;
        const char* text;
    };
    const Case cases[] = {
        {std::nullopt, "Version 1.2.0 disponible (vous utilisez la 1.1.0).\nVos documents et vos réglages sont conservés."},
        {" \n\t\n ", "Version 1.2.0 disponible (vous utilisez la 1.1.0).\nVos documents et vos réglages sont conservés."},
        {"\n  Corrections\nNouveautés  \n",
         "Version 1.2.0 disponible (vous utilisez la 1.1.0).\nCorrections\nNouveautés\nVos documents et vos réglages sont "
         "conservés."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes.value_or("<none>"));
        net::UpdateRecord record;
        record.announced_version = "1.2.0";
        record.current_version = "1.1.0";
        record.notes = c.notes;
        EXPECT_EQ(shell::found_update_text(record), c.text);
    }
}

class UpdateCheckTest : public UpdateFixture {
protected:
    // start_update_check must queue exactly one task. Running it here makes the request and the
    // banner happen before the test looks.
    void check(bool manual) {
        start_update_check(app, manual);
        ASSERT_EQ(app.tasks.size(), 1u);
        app.run_tasks();
    }
};

// The "v" in "v1.1.0" still matches the current 1.1.0, so that case is up to date. No served
// answer makes the fixture reply 404. Failures are reported after a fixed prefix, and no case
// leaves a record in Pending.
TEST_F(UpdateCheckTest, EveryOutcomeOfAManualCheckIsReported) {
    struct Case {
        const char* name;
        std::optional<HttpResponse> answer;  // none: the server has no answer (404)
        const char* text;
    };
    const Case cases[] = {
        {"204", http_response(204, "No Content", ""), "VORN Agenda est à jour."},
        {"the same version", http_response(200, "OK", R"({"version":"v1.1.0","url":"https://u.example/a","signature":"s"})"),
         "VORN Agenda est à jour."},
        {"404", std::nullopt,
         "Le serveur des mises à jour ne répond pas : Could not fetch a valid release JSON from the remote"},
        {"no signature", http_response(200, "OK", R"({"version":"1.0.0","url":"https://u.example/a"})"),
         "Le serveur des mises à jour ne répond pas : the `signature` field was not set on the updater response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // served is guarded by the mutex because the HTTPS server's handler reads it from its own
        // thread.
        local->scripts.clear();
        {
            std::lock_guard lock(mutex);
            served.clear();
        }
        if (c.answer) serve(CHECK_PATH, *c.answer);
        check(true);
        EXPECT_EQ(banners(*local), (std::vector<Banner>{{"VORN Agenda", c.text, std::nullopt}}));
        EXPECT_TRUE(pending->empty());
    }
}

// Both requests reached the server, yet neither the 204 nor the 500 produces a banner or a record
// in an automatic check.
TEST_F(UpdateCheckTest, AnAutomaticCheckIsSilentButForANewerVersion) {
    serve(CHECK_PATH, http_response(204, "No Content", ""));
    check(false);
    serve(CHECK_PATH, http_response(500, "Internal Server Error", ""));
    check(false);
    EXPECT_EQ(requests_of(CHECK_PATH), 2u);
    EXPECT_TRUE(local->scripts.empty());
    EXPECT_TRUE(pending->empty());
}

// The fixture already cleared the public server, so clearing active leaves no endpoint. The
// automatic check stays silent, the manual one shows NO_SERVER, and neither sends a request.
TEST_F(UpdateCheckTest, NoServerIsReportedOnlyWhenAsked) {
    (void)shell::change_settings(*state, [](shell::Settings& settings) {
        settings.active.clear();
        return core::ok();
    });
    check(false);
    EXPECT_TRUE(local->scripts.empty());
    check(true);
    EXPECT_EQ(banners(*local), (std::vector<Banner>{{"VORN Agenda", NO_SERVER, std::nullopt}}));
    EXPECT_TRUE(server.requests().empty());
}

// Both kinds of check show the offer banner with its accept label. The record keeps the download
// URL from the platforms entry and the program arguments from the update facility.
TEST_F(UpdateCheckTest, ANewerVersionIsKeptAndOffered) {
    for (bool manual : {false, true}) {
        SCOPED_TRACE(manual ? "manual" : "automatic");
        local->scripts.clear();
        publish("/setup.exe", "MZ package", release, "1.2.0", "  Corrections\n");
        check(manual);
        EXPECT_EQ(banners(*local),
                  (std::vector<Banner>{{"Mise à jour de VORN Agenda",
                                        "Version 1.2.0 disponible (vous utilisez la 1.1.0).\nCorrections\nVos documents et "
                                        "vos réglages sont conservés.",
                                        "Mettre à jour"}}));
        std::optional<net::UpdateRecord> record = pending->take();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->announced_version, "1.2.0");
        EXPECT_EQ(record->download_url.href(), server.origin() + "/setup.exe");
        EXPECT_EQ(record->install.program_args, std::vector<std::string>{"vorn-agenda://open?path=/agenda/"});
    }
}

// Both tasks are queued before either runs. The first sees 1.3.0 and the second 1.2.0, so the kept
// record is the last one found, not the highest version. Three banners result: two offers and the
// final up-to-date one.
TEST_F(UpdateCheckTest, TheLastFindingWinsAndNothingFoundKeepsIt) {
    // Two checks started one right after the other both ask the server.
    start_update_check(app, false);
    start_update_check(app, true);
    ASSERT_EQ(app.tasks.size(), 2u);
    publish("/three.exe", "MZ three", release, "1.3.0");
    // Only the front task runs, so the second publish is seen only by the second task.
    app.tasks.front()();
    app.tasks.pop_front();
    publish("/two.exe", "MZ two", release, "1.2.0");
    app.run_tasks();
    // A later check that finds nothing leaves the record.
    serve(CHECK_PATH, http_response(204, "No Content", ""));
    check(true);

    EXPECT_EQ(requests_of(CHECK_PATH), 3u);
    std::optional<net::UpdateRecord> record = pending->take();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->announced_version, "1.2.0");
    ASSERT_EQ(banners(*local).size(), 3u);
    EXPECT_EQ(banners(*local)[2].text, "VORN Agenda est à jour.");
}

// The active server points at port 1 on loopback, so the single request counted on the test server
// shows the trimmed public server's origin was used instead.
TEST_F(UpdateCheckTest, APublicServerIsAskedInsteadOfTheActiveOne) {
    (void)shell::change_settings(*state, [](shell::Settings& settings) {
        settings.active = "https://127.0.0.1:1/";
        return core::ok();
    });
    state->open_server = " " + server.origin() + "/portail/ ";
    serve(CHECK_PATH, http_response(204, "No Content", ""));
    check(true);
    EXPECT_EQ(requests_of(CHECK_PATH), 1u);
    EXPECT_EQ(banners(*local), (std::vector<Banner>{{"VORN Agenda", "VORN Agenda est à jour.", std::nullopt}}));
}

// With the only window neither focused nor visible, there is nowhere to show the banner, yet the
// found record is still stored.
TEST_F(UpdateCheckTest, NoBannerWithoutAWindowToShowItInButTheRecordStays) {
    local->focused = false;
    local->visible = false;
    publish("/setup.exe", "MZ package", release);
    check(true);
    EXPECT_TRUE(local->scripts.empty());
    EXPECT_FALSE(pending->empty());
}

// Even with no delay, the check is queued as one task, and running it performs an automatic check
// that stores the record.
TEST_F(UpdateCheckTest, TheDelayedCheckStartsAnAutomaticCheck) {
    publish("/setup.exe", "MZ package", release);
    delayed_update_check(app, std::chrono::milliseconds(0));
    ASSERT_EQ(app.tasks.size(), 1u);
    app.run_tasks();
    EXPECT_EQ(requests_of(CHECK_PATH), 1u);
    EXPECT_FALSE(pending->empty());
}

// This app manages the state but neither an update facility nor Pending. A manual check must then
// report that it could not start, and no request is sent.
TEST_F(UpdateCheckTest, WithoutTheUpdateFacilityTheCheckCannotStart) {
    FakeApp bare;
    bare.manage(state);
    fw::WindowSpec window_spec;
    window_spec.label = "settings";
    window_spec.url = "vorn://localhost/index.html";
    ASSERT_TRUE(bare.create_window(std::move(window_spec)));
    check_for_update(bare, true);
    EXPECT_EQ(banners(*bare.fake("settings")),
              (std::vector<Banner>{{"VORN Agenda",
                                    "La recherche de mise à jour n'a pas pu démarrer : the update facility is not available",
                                    std::nullopt}}));
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace vorn::test
