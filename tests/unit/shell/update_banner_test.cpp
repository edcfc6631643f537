// The update banner: its payload, its script and the window it goes to.

#include "shell/update_banner.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "support/fake_framework.h"

namespace vorn::test {
namespace {

using shell::show_update_banner;
using shell::update_banner_payload;
using shell::update_banner_script;

TEST(UpdateBannerTest, PayloadMembersInOrderWithOnlyTheNeededEscapes) {
    EXPECT_EQ(update_banner_payload("Mise à jour de VORN Agenda", "Version 1.2.0 disponible.\n<b>Notes</b> \"1\" \\ /",
                                    std::string("Mettre à jour")),
              "{\"accept\":\"Mettre à jour\",\"route\":\"/__vorn_update__/install\","
              "\"text\":\"Version 1.2.0 disponible.\\n<b>Notes</b> \\\"1\\\" \\\\ /\",\"title\":\"Mise à jour de VORN Agenda\"}");
    EXPECT_EQ(update_banner_payload("VORN Agenda", "tab\there\x01", std::nullopt),
              "{\"accept\":null,\"route\":\"/__vorn_update__/install\",\"text\":\"tab\\there\\u0001\",\"title\":\"VORN Agenda\"}");
}

// The script is "(function(d){" + fixed body + "})(" + payload + ");". The 5 stripped characters
// are "})(" plus ");", and the ASSERT_GT keeps the substr offset from underflowing.
TEST(UpdateBannerTest, ScriptCallsTheFixedFunctionWithThePayload) {
    const std::string payload = update_banner_payload("T", "x", std::nullopt);
    const std::string script = update_banner_script("T", "x", std::nullopt);
    EXPECT_EQ(script.rfind("(function(d){", 0), 0u);
    ASSERT_GT(script.size(), payload.size() + 5);
    EXPECT_EQ(script.substr(script.size() - payload.size() - 5), "})(" + payload + ");");
    // The fixed part is the same for every banner.
    const std::string other = update_banner_script("Autre", "y", std::string("Mettre à jour"));
    // Cutting only the payload and ");" keeps "})(" in both prefixes, so the banner's text never
    // reaches the function body.
    EXPECT_EQ(script.substr(0, script.size() - payload.size() - 2),
              other.substr(0, other.size() - update_banner_payload("Autre", "y", std::string("Mettre à jour")).size() - 2));
}

// Windows are scanned in creation order: the first focused one wins, otherwise the first visible
// one. A failing query counts as false, and with no candidate no window receives a script.
TEST(UpdateBannerTest, ChoosesTheFirstFocusedElseTheFirstVisibleWindow) {
    struct WindowState {
        const char* label;
        bool focused;
        bool visible;
        std::set<std::string> failing;
    };
    struct Case {
        const char* name;
        std::vector<WindowState> windows;
        const char* chosen;  // "" for none
    };
    const Case cases[] = {
        {"the focused one", {{"main", false, true, {}}, {"settings", true, true, {}}}, "settings"},
        {"the first focused one in the list", {{"main", true, true, {}}, {"popup-1", true, true, {}}}, "main"},
        {"no focus: the first visible one", {{"main", false, false, {}}, {"popup-1", false, true, {}}, {"settings", false, true, {}}},
         "popup-1"},
        {"a failed focus query counts as no", {{"main", true, true, {"is_focused"}}, {"settings", true, true, {}}},
         "settings"},
        {"a failed visibility query counts as no", {{"main", false, true, {"is_visible"}}, {"settings", false, true, {}}},
         "settings"},
        {"every window hidden", {{"main", false, false, {}}, {"settings", false, false, {}}}, ""},
        {"no window", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh app per case, so scripts from one case cannot show up in another.
        FakeApp app;
        for (const WindowState& state : c.windows) {
            fw::WindowSpec window_spec;
            window_spec.label = state.label;
            window_spec.url = "https://agenda.example/agenda/";
            window_spec.visible = state.visible;
            ASSERT_TRUE(app.create_window(window_spec));
            // failing names the queries that this fake window makes fail.
            app.fake(state.label)->focused = state.focused;
            app.fake(state.label)->failing = state.failing;
        }
        show_update_banner(app, "VORN Agenda", "VORN Agenda est à jour.", std::nullopt);
        for (const WindowState& state : c.windows) {
            const std::vector<std::string>& scripts = app.fake(state.label)->scripts;
            // The chosen window must get exactly one script, identical to what
            // update_banner_script builds; an empty chosen label matches no window, so then every
            // window must stay empty.
            if (std::string(state.label) == c.chosen) {
                EXPECT_EQ(scripts, std::vector<std::string>{update_banner_script("VORN Agenda", "VORN Agenda est à jour.",
                                                                                 std::nullopt)});
            } else {
                EXPECT_TRUE(scripts.empty()) << state.label;
            }
        }
    }
}

// The fake refuses the evaluation. The call must return normally, and eval being the last recorded
// operation shows nothing more was tried on the window afterwards.
TEST(UpdateBannerTest, ARefusedEvaluationIsDropped) {
    FakeApp app;
    fw::WindowSpec window_spec;
    window_spec.label = "settings";
    window_spec.url = "vorn://localhost/index.html";
    ASSERT_TRUE(app.create_window(window_spec));
    app.fake("settings")->failing = {"eval"};
    show_update_banner(app, "VORN Agenda", "x", std::nullopt);
    EXPECT_EQ(app.fake("settings")->operations.back(), "eval");
}

}  // namespace
}  // namespace vorn::test
