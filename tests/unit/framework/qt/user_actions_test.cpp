// A page's user actions as its hand-overs use them: one hand-over per action
// counted in a document, none once its last action is no longer current,
// and answers that are not the script's are no answer.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QVariant>
#include <QVariantList>

#include "framework/qt/user_actions.h"

namespace vorn::test {
namespace {

using fw::qt::UserActionReport;
using fw::qt::UserActions;

TEST(UserActionsTest, OneHandOverPerActionOfTheDocumentWhileItIsCurrent) {
    struct Step {
        const char* what;
        UserActionReport report;
        bool runs;
    };
    const std::vector<Step> steps = {
        {"no action yet", {"a", 0, false}, false},
        {"a click", {"a", 1, true}, true},
        {"the same click again", {"a", 1, true}, false},
        {"still the same click", {"a", 1, true}, false},
        {"three clicks since: one hand-over", {"a", 4, true}, true},
        {"and no more for them", {"a", 4, true}, false},
        {"an action no longer current", {"a", 5, false}, false},
        {"the next action while current", {"a", 6, true}, true},
        {"another document counts from zero", {"b", 0, false}, false},
        {"its first action", {"b", 1, true}, true},
    };
    UserActions actions;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(actions.take(step.report), step.runs);
    }
}

TEST(UserActionsTest, OnlyTheScriptsAnswerIsAReport) {
    struct Case {
        const char* what;
        QVariant answer;
        std::optional<UserActionReport> report;
    };
    const Case cases[] = {
        {"an answer", QVariantList{QStringLiteral("1f-2e"), 3.0, true}, UserActionReport{"1f-2e", 3, true}},
        {"no action", QVariantList{QStringLiteral("x"), 0, false}, UserActionReport{"x", 0, false}},
        {"no script in the document, or a page that went away", QVariant(), std::nullopt},
        {"a short list", QVariantList{QStringLiteral("x"), 3.0}, std::nullopt},
        {"a long list", QVariantList{QStringLiteral("x"), 3.0, true, 1}, std::nullopt},
        {"not a name", QVariantList{1, 3.0, true}, std::nullopt},
        {"not a count", QVariantList{QStringLiteral("x"), QStringLiteral("trois"), true}, std::nullopt},
        {"a negative count", QVariantList{QStringLiteral("x"), -1.0, true}, std::nullopt},
        {"not a flag", QVariantList{QStringLiteral("x"), 3.0, QStringLiteral("oui")}, std::nullopt},
        {"text", QVariant(QStringLiteral("x")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<UserActionReport> report = fw::qt::read_user_action_report(c.answer);
        ASSERT_EQ(report.has_value(), c.report.has_value());
        if (!report) continue;
        EXPECT_EQ(report->document, c.report->document);
        EXPECT_EQ(report->actions, c.report->actions);
        EXPECT_EQ(report->current, c.report->current);
    }
}

}  // namespace
}  // namespace vorn::test
