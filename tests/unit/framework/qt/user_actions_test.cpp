// A window's user actions as its hand-overs use them: one hand-over per
// action counted in a document, none once its last action is no longer
// current, an action carried into the document that a page's navigation
// loads, none for the program's navigations, and answers that are not the
// script's are no answer.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QVariant>
#include <QVariantList>
#include <QWebEnginePage>

#include "framework/qt/user_actions.h"

namespace vorn::test {
namespace {

using fw::qt::UserActionReport;
using fw::qt::UserActions;

using Clock = UserActions::Clock;
using fw::qt::NavigationStart;

// Short names for who started a navigation, used by the step lists below.
constexpr auto PAGE = NavigationStart::Page;
constexpr auto PROGRAM = NavigationStart::Program;
constexpr auto REDIRECT = NavigationStart::Redirect;

// age_ms is how long ago the document's last action happened; 0 means it happened at the moment of
// the report.
constexpr double NOW = 0;  // a last action just now
// The first test shows that an age of 5000 ms still counts as current and 5001 ms does not.
constexpr double OLD = 5001;  // past the lifespan

// A hand-over happens when a document reports more actions than it has already used, and its last
// action is still current. Going from 1 to 4 actions gives a single hand-over, not three. At age
// 5001 the fifth action is used up without running, and the sixth at age 5000 runs. Each document
// keeps its own count.
TEST(UserActionsTest, OneHandOverPerActionOfTheDocumentWhileItIsCurrent) {
    struct Step {
        const char* what;
        UserActionReport report;
        bool runs;
    };
    const std::vector<Step> steps = {
        {"no action yet", {"a", 0, std::nullopt}, false},
        {"a click", {"a", 1, NOW}, true},
        {"the same click again", {"a", 1, 10}, false},
        {"still the same click", {"a", 1, 4000}, false},
        {"three clicks since: one hand-over", {"a", 4, 100}, true},
        {"and no more for them", {"a", 4, 200}, false},
        {"an action no longer current", {"a", 5, OLD}, false},
        {"the next action while current", {"a", 6, 5000}, true},
        {"another document counts from zero", {"b", 0, std::nullopt}, false},
        {"its first action", {"b", 1, NOW}, true},
    };
    // One UserActions serves every step with the same `now`, so only the reported ages and counts
    // decide the results.
    UserActions actions;
    const Clock::time_point now = Clock::now();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(actions.take(step.report, NavigationStart::Page, now), step.runs);
    }
}

// An action carried by a navigation: from the document where the user acted
// (d) into the one the navigation loads (e), once, for the rest of its
// lifespan; never into what the program loads, nor to a redirect of the
// program's navigation.
TEST(UserActionsTest, APageNavigationCarriesTheCurrentUnusedActionIntoTheNextDocument) {
    // Load calls loading, Answer calls left with the document's report, Take calls take, and Wait
    // advances the shared clock.
    enum class Kind { Load, Answer, Take, Wait };
    struct Step {
        Kind kind;
        NavigationStart start = PAGE;  // Load, Take
        bool yes = false;              // Answer: to the navigation before the last; Take: the hand-over runs
        UserActionReport report{};     // Answer, Take
        double ms = 0;                 // Wait
    };
    const auto load = [](NavigationStart start) { return Step{Kind::Load, start}; };
    const auto answer = [](UserActionReport report, bool late = false) {
        return Step{Kind::Answer, PAGE, late, std::move(report)};
    };
    const auto take = [](UserActionReport report, bool runs, NavigationStart start = PAGE) {
        return Step{Kind::Take, start, runs, std::move(report)};
    };
    const auto wait = [](double ms) { return Step{Kind::Wait, PAGE, false, {}, ms}; };
    // Document d with one action that is 100 ms old; e and f report no action.
    const UserActionReport d_clicked{"d", 1, 100};
    const UserActionReport e_idle{"e", 0, std::nullopt};
    const UserActionReport f_idle{"f", 0, std::nullopt};
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"a clicked link to an exit page: the page it loads hands over once",
         {load(PAGE), answer(d_clicked), take(e_idle, true, REDIRECT), take(e_idle, false)}},
        {"through the server's redirects too",
         {load(PAGE), answer(d_clicked), load(REDIRECT), take(e_idle, true)}},
        {"for the rest of the action's lifespan only",
         {load(PAGE), answer({"d", 1, 4000}), wait(999), take(e_idle, true)}},
        {"not beyond it", {load(PAGE), answer({"d", 1, 4000}), wait(1001), take(e_idle, false)}},
        {"an action no longer current is not carried", {load(PAGE), answer({"d", 1, OLD}), take(e_idle, false)}},
        {"nor one that made its hand-over already",
         {take(d_clicked, true), load(PAGE), answer(d_clicked), take(e_idle, false)}},
        {"the page that stays (a navigation that loads nothing) uses it once",
         {load(PAGE), answer(d_clicked), take(d_clicked, true), take(d_clicked, false), take(e_idle, false)}},
        {"a document holding a carried action carries it no further",
         {load(PAGE), answer(d_clicked), load(PAGE), answer(e_idle), take(f_idle, false)}},
        {"the loaded document's own action is used first, and the carried one with it",
         {load(PAGE), answer(d_clicked), take({"e", 1, NOW}, true), take(e_idle, false)}},
        {"the program's navigation carries nothing", {load(PROGRAM), answer(d_clicked), take(e_idle, false)}},
        {"nor hands anything over itself", {take(d_clicked, false, PROGRAM)}},
        {"a redirect of it asks the document it leaves in vain, whose own navigations still count",
         {load(PROGRAM), answer(d_clicked), take(d_clicked, false, REDIRECT), take(d_clicked, true)}},
        {"the document it loads hands over on its own action, by a redirect too",
         {load(PROGRAM), answer(d_clicked), take({"e", 1, NOW}, true, REDIRECT)}},
        {"a program's navigation after a page's drops what the page's carried",
         {load(PAGE), answer(d_clicked), load(PROGRAM), take(e_idle, false)}},
        {"an answer that comes after the program's navigation is too late",
         {load(PAGE), load(PROGRAM), answer(d_clicked, true), take(e_idle, false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserActions actions;
        Clock::time_point now = Clock::now();
        std::uint64_t last = 0;  // the last navigation that loads in place
        int index = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(index++);
            switch (step.kind) {
                case Kind::Load: {
                    // loading numbers a navigation started by the page or by the program. A
                    // redirect gets no number and keeps the navigation that is under way.
                    const std::optional<std::uint64_t> number = actions.loading(step.start);
                    // A redirect goes on with the navigation under way.
                    ASSERT_EQ(number.has_value(), step.start != REDIRECT);
                    if (number) last = *number;
                    break;
                }
                // A late answer is addressed to last - 1. In the final case, load(PAGE) gets n and
                // load(PROGRAM) gets n + 1, so an answer to n arrives after the program's
                // navigation and carries nothing.
                case Kind::Answer: actions.left(step.report, step.yes ? last - 1 : last, now); break;
                case Kind::Take: EXPECT_EQ(actions.take(step.report, step.start, now), step.yes); break;
                case Kind::Wait:
                    // Fractional milliseconds are converted to the clock's duration and added to
                    // `now`, which left and take both receive. For example, 4000 + 999 = 4999 ms
                    // is within the lifespan, while 4000 + 1001 = 5001 ms is beyond it.
                    now += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(step.ms));
                    break;
            }
        }
    }
}

// Link clicks, form submissions and Other count as the page's own; typed addresses, reloads and
// back or forward count as the program's; redirects are their own kind.
TEST(UserActionsTest, TheEngineReportsWhoStartedANavigation) {
    struct Case {
        QWebEnginePage::NavigationType type;
        NavigationStart start;
    };
    const Case cases[] = {
        {QWebEnginePage::NavigationTypeLinkClicked, NavigationStart::Page},
        {QWebEnginePage::NavigationTypeFormSubmitted, NavigationStart::Page},
        {QWebEnginePage::NavigationTypeOther, NavigationStart::Page},
        {QWebEnginePage::NavigationTypeRedirect, NavigationStart::Redirect},
        {QWebEnginePage::NavigationTypeTyped, NavigationStart::Program},
        {QWebEnginePage::NavigationTypeReload, NavigationStart::Program},
        {QWebEnginePage::NavigationTypeBackForward, NavigationStart::Program},
    };
    for (const Case& c : cases) EXPECT_EQ(fw::qt::navigation_start(c.type), c.start) << c.type;
}

// Only a three-item list is read: a string name, a non-negative number of actions, and a
// non-negative age or an invalid or null value for no action. Integers are accepted where doubles
// are expected, but text, a boolean or a negative number makes the whole answer no report.
TEST(UserActionsTest, OnlyTheScriptsAnswerIsAReport) {
    struct Case {
        const char* what;
        QVariant answer;
        std::optional<UserActionReport> report;
    };
    const Case cases[] = {
        {"an answer", QVariantList{QStringLiteral("1f-2e"), 3.0, 120.5}, UserActionReport{"1f-2e", 3, 120.5}},
        {"a whole count", QVariantList{QStringLiteral("x"), 2, 0}, UserActionReport{"x", 2, 0.0}},
        {"no action", QVariantList{QStringLiteral("x"), 0, QVariant()}, UserActionReport{"x", 0, std::nullopt}},
        {"no action, as null", QVariantList{QStringLiteral("x"), 0, QVariant::fromValue(nullptr)},
         UserActionReport{"x", 0, std::nullopt}},
        {"no script in the document, or a page that went away", QVariant(), std::nullopt},
        {"a short list", QVariantList{QStringLiteral("x"), 3.0}, std::nullopt},
        {"a long list", QVariantList{QStringLiteral("x"), 3.0, 1.0, 1}, std::nullopt},
        {"not a name", QVariantList{1, 3.0, 1.0}, std::nullopt},
        {"not a count", QVariantList{QStringLiteral("x"), QStringLiteral("trois"), 1.0}, std::nullopt},
        {"a negative count", QVariantList{QStringLiteral("x"), -1.0, 1.0}, std::nullopt},
        {"not an age", QVariantList{QStringLiteral("x"), 3.0, QStringLiteral("1")}, std::nullopt},
        {"a flag for an age", QVariantList{QStringLiteral("x"), 3.0, true}, std::nullopt},
        {"a negative age", QVariantList{QStringLiteral("x"), 3.0, -1.0}, std::nullopt},
        {"text", QVariant(QStringLiteral("x")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<UserActionReport> report = fw::qt::read_user_action_report(c.answer);
        ASSERT_EQ(report.has_value(), c.report.has_value());
        // When no report is expected, the equality checks would dereference an empty optional, so
        // the case stops here.
        if (!report) continue;
        EXPECT_EQ(report->document, c.report->document);
        EXPECT_EQ(report->actions, c.report->actions);
        EXPECT_EQ(report->age_ms, c.report->age_ms);
    }
}

}  // namespace
}  // namespace vorn::test
