// Document titles of platform pages: the grammar of counts and calls, and
// the badge, attention, notifications and window titles they lead to.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/attention.h"
#include "shell/attention_state.h"
#include "shell/page_title.h"
#include "support/fake_framework.h"

namespace vorn::test {
namespace {

using fw::AttentionKind;

const std::string PHONE = "\U0001F4DE";
const std::string SEP = " \u00B7 ";

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(PageTitleTest, CountsAndCalls) {
    struct Case {
        std::string title;
        std::int64_t unread;
        bool in_call;
        std::string caller;
    };
    const Case cases[] = {
        {"(3) Agenda", 3, false, ""},
        {"(3)", 3, false, ""},
        {" \t\u3000(5) Agenda", 5, false, ""},
        {"Agenda (3)", 0, false, ""},
        {"(99+) Agenda", 99, false, ""},
        {"(3++) Agenda", 3, false, ""},
        {"(+4) Agenda", 4, false, ""},
        {"(-3) Agenda", -3, false, ""},
        {"(-0) Agenda", 0, false, ""},
        {"(007) Agenda", 7, false, ""},
        {"( 3) Agenda", 0, false, ""},
        {"(3 ) Agenda", 0, false, ""},
        {"(3 Agenda", 0, false, ""},
        {"() Agenda", 0, false, ""},
        {"(+) Agenda", 0, false, ""},
        {"(-) Agenda", 0, false, ""},
        {"(++) Agenda", 0, false, ""},
        {"(+-3) Agenda", 0, false, ""},
        {"(3a) Agenda", 0, false, ""},
        {"(\u0663) Agenda", 0, false, ""},  // an Arabic-Indic digit is no ASCII digit
        {"(12345678901234567890) Agenda", 0, false, ""},
        {"(9223372036854775807) Agenda", std::numeric_limits<std::int64_t>::max(), false, ""},
        {"(9223372036854775808) Agenda", 0, false, ""},
        {"(-9223372036854775808) Agenda", std::numeric_limits<std::int64_t>::min(), false, ""},
        {"(-9223372036854775809) Agenda", 0, false, ""},
        {"", 0, false, ""},
        {"Agenda " + PHONE + " (2)", 0, false, ""},

        {PHONE + " Alice Martin" + SEP + "(2) Agenda", 2, true, "Alice Martin"},
        {"  " + PHONE + "Alice" + SEP + "  (2) Agenda", 2, true, "Alice"},
        {PHONE + PHONE + " Agenda", 0, true, ""},
        {PHONE + PHONE + "(4) Agenda", 4, true, ""},
        {PHONE + " \u00A0 (7) Agenda", 7, true, ""},
        {PHONE + " (2) Alice" + SEP + "x", 2, true, ""},
        {PHONE + " Alice \u00B7(2) Agenda", 0, true, ""},
        {PHONE + " Bob" + SEP + "Carole" + SEP + "(4) x", 0, true, "Bob"},
        {PHONE + " Alice " + SEP + "(1)", 1, true, "Alice "},
        {PHONE + " " + PHONE + " Alice" + SEP + "(1)", 1, true, PHONE + " Alice"},
        {PHONE + " " + SEP + "(1)", 0, true, ""},
        {PHONE + repeat("\u00E9", 100) + SEP + "(1) x", 1, true, repeat("\u00E9", 80)},
        {PHONE + repeat("a", 80) + SEP + "(1) x", 1, true, repeat("a", 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const shell::PageTitle page = shell::read_page_title(c.title);
        EXPECT_EQ(page.unread, c.unread);
        EXPECT_EQ(page.in_call, c.in_call);
        EXPECT_EQ(page.caller, c.caller);
    }
}

TEST(AttentionTextsTest, BodiesAndWindowTitles) {
    EXPECT_EQ(shell::call_notification_body("Alice"), "Alice\nOuvrez VORN pour rejoindre ou refuser.");
    EXPECT_EQ(shell::call_notification_body(""), "Un rappel VORN vous attend.\nOuvrez VORN pour rejoindre ou refuser.");
    EXPECT_EQ(shell::unread_notification_body(2, 5),
              "2 nouvel(s) élément(s) : notifications VORN (5 non lu(s) au total).");
    EXPECT_EQ(shell::unread_notification_body(4, -1),
              "4 nouvel(s) élément(s) : notifications VORN (-1 non lu(s) au total).");
    EXPECT_EQ(shell::platform_window_title("  (3) Agenda \n"), "(3) Agenda \u2014 VORN Agenda");
    EXPECT_EQ(shell::platform_window_title(""), "VORN Agenda");
    EXPECT_EQ(shell::platform_window_title(" \u3000\t"), "VORN Agenda");
}

// One title change as the window sees it, and what it must lead to.
struct Step {
    std::string title;
    std::optional<bool> focused;  // nullopt: the focus question fails
    std::optional<std::int64_t> badge;
    std::optional<AttentionKind> attention;
    std::optional<std::pair<std::string, std::string>> notification;
    std::string window_title;
};

using Notifications = std::vector<std::pair<std::string, std::string>>;
using Attentions = std::vector<std::optional<AttentionKind>>;

std::pair<std::string, std::string> unread(std::uint64_t increase, std::int64_t count) {
    return {"VORN", shell::unread_notification_body(increase, count)};
}
std::pair<std::string, std::string> call(const std::string& caller) {
    return {"VORN \u2014 Appel entrant", shell::call_notification_body(caller)};
}

class AttentionTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.manage(attention);
        main = window("main");
    }

    std::shared_ptr<FakeWindow> window(const std::string& label) {
        fw::WindowSpec window_spec;
        window_spec.label = label;
        window_spec.url = "https://agenda.example/agenda/";
        auto created = app.create_window(std::move(window_spec));
        EXPECT_TRUE(created.ok());
        return app.fake(label);
    }

    void run(const std::vector<Step>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.title);
            main->badges.clear();
            main->attention.clear();
            app.notifications.clear();
            main->failing.erase("is_focused");
            if (step.focused) {
                main->focused = *step.focused;
            } else {
                main->failing.insert("is_focused");
            }
            shell::handle_title_changed(app, *main, step.title);
            EXPECT_EQ(main->badges, std::vector<std::optional<std::int64_t>>{step.badge});
            EXPECT_EQ(main->attention, step.attention ? Attentions{step.attention} : Attentions{});
            EXPECT_EQ(app.notifications, step.notification ? Notifications{*step.notification} : Notifications{});
            EXPECT_EQ(main->title, step.window_title);
        }
    }

    FakeApp app;
    std::shared_ptr<shell::Attention> attention = std::make_shared<shell::Attention>();
    std::shared_ptr<FakeWindow> main;
};

TEST_F(AttentionTest, UnreadCountsNotifyOnlyTheirIncreaseWithoutTheFocus) {
    run({
        {"(3) Agenda", false, 3, AttentionKind::Informational, unread(3, 3), "(3) Agenda — VORN Agenda"},
        {"(3) Agenda", false, 3, std::nullopt, std::nullopt, "(3) Agenda — VORN Agenda"},
        {"(5) Agenda", false, 5, AttentionKind::Informational, unread(2, 5), "(5) Agenda — VORN Agenda"},
        {"(2) Agenda", false, 2, std::nullopt, std::nullopt, "(2) Agenda — VORN Agenda"},
        {"Agenda (3)", false, std::nullopt, std::nullopt, std::nullopt, "Agenda (3) — VORN Agenda"},
        {"(-3) Agenda", false, std::nullopt, std::nullopt, std::nullopt, "(-3) Agenda — VORN Agenda"},
        {"(1) Agenda", false, 1, AttentionKind::Informational, unread(4, 1), "(1) Agenda — VORN Agenda"},
        {"(0) Agenda", false, std::nullopt, std::nullopt, std::nullopt, "(0) Agenda — VORN Agenda"},
        {"   ", false, std::nullopt, std::nullopt, std::nullopt, "VORN Agenda"},
        {"", false, std::nullopt, std::nullopt, std::nullopt, "VORN Agenda"},
    });
}

TEST_F(AttentionTest, WhatArrivesWhileTheWindowHasTheFocusIsNeverNotifiedLater) {
    run({
        {"(3) Agenda", true, 3, std::nullopt, std::nullopt, "(3) Agenda — VORN Agenda"},
        {"(3) Agenda", false, 3, std::nullopt, std::nullopt, "(3) Agenda — VORN Agenda"},
        {"(4) Agenda", std::nullopt, 4, std::nullopt, std::nullopt, "(4) Agenda — VORN Agenda"},
        {"(4) Agenda", false, 4, std::nullopt, std::nullopt, "(4) Agenda — VORN Agenda"},
    });
}

TEST_F(AttentionTest, ACallThatStartsAsksCriticalAttentionOnce) {
    const std::string title = PHONE + " Alice Martin" + SEP + "(2) Agenda";
    run({
        {"(1) Agenda", true, 1, std::nullopt, std::nullopt, "(1) Agenda — VORN Agenda"},
        {title, false, 2, AttentionKind::Critical, call("Alice Martin"), title + " — VORN Agenda"},
        {title, false, 2, std::nullopt, std::nullopt, title + " — VORN Agenda"},
        // Still in the call: a grown count is an unread increase.
        {PHONE + " Alice Martin" + SEP + "(4) Agenda", false, 4, AttentionKind::Informational, unread(2, 4),
         PHONE + " Alice Martin" + SEP + "(4) Agenda — VORN Agenda"},
        {"(4) Agenda", false, 4, std::nullopt, std::nullopt, "(4) Agenda — VORN Agenda"},
        {PHONE + PHONE + " Agenda", false, std::nullopt, AttentionKind::Critical, call(""),
         PHONE + PHONE + " Agenda — VORN Agenda"},
    });
}

TEST_F(AttentionTest, ACallStartingWhileFocusedIsNotAnnouncedLater) {
    const std::string title = PHONE + " Alice" + SEP + "(2) Agenda";
    run({
        {title, true, 2, std::nullopt, std::nullopt, title + " — VORN Agenda"},
        {title, false, 2, std::nullopt, std::nullopt, title + " — VORN Agenda"},
    });
}

TEST_F(AttentionTest, IncreasesBeyondTheSignedRangeAreExact) {
    run({
        {"(-9223372036854775808) x", true, std::nullopt, std::nullopt, std::nullopt, "(-9223372036854775808) x — VORN Agenda"},
        {"(9223372036854775807) x", false, std::numeric_limits<std::int64_t>::max(), AttentionKind::Informational,
         unread(18446744073709551615u, std::numeric_limits<std::int64_t>::max()), "(9223372036854775807) x — VORN Agenda"},
    });
}

TEST_F(AttentionTest, TheLastTitleOfAnyPlatformWindowIsTheReference) {
    std::shared_ptr<FakeWindow> popup = window("popup-1");
    main->focused = true;
    shell::handle_title_changed(app, *main, "(3) Agenda");
    shell::handle_title_changed(app, *popup, "Notes");
    EXPECT_EQ(popup->badges, std::vector<std::optional<std::int64_t>>{std::nullopt});
    EXPECT_EQ(attention->unread.load(), 0);
    run({{"(3) Agenda", false, 3, AttentionKind::Informational, unread(3, 3), "(3) Agenda — VORN Agenda"}});
}

TEST_F(AttentionTest, FailedStepsAreDroppedAndTheNextOnesRun) {
    main->failing = {"set_badge", "request_attention"};
    main->focused = false;
    shell::handle_title_changed(app, *main, "(2) Agenda");
    EXPECT_EQ(app.notifications, Notifications{unread(2, 2)});
    EXPECT_EQ(main->operations,
              (std::vector<std::string>{"set_badge", "is_focused", "request_attention", "set_title"}));
}

TEST_F(AttentionTest, TitlesThatAreNotUtf8AreReadWithReplacements) {
    main->focused = true;
    shell::handle_title_changed(app, *main, "(2) Agenda \xFF");
    EXPECT_EQ(main->title, "(2) Agenda \uFFFD — VORN Agenda");
    EXPECT_EQ(attention->unread.load(), 2);
}

}  // namespace
}  // namespace vorn::test
