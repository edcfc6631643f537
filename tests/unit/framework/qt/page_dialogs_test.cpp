// The words of a page's dialog box: its title names the origin that asks,
// and only Qt's own leave-page question is shown as the leave-page question.

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>

#include "framework/qt/page_dialogs.h"

namespace vorn::test {
namespace {

using fw::qt::DialogKind;

TEST(PageDialogsTest, TheTitleNamesTheOriginThatAsks) {
    struct Case {
        const char* what;
        DialogKind kind;
        QUrl origin;
        const char* title;
    };
    const Case cases[] = {
        {"a page's origin, as the engine gives it", DialogKind::Alert, QUrl("https://127.0.0.1:4443/"),
         "Message de https://127.0.0.1:4443"},
        {"the default port is not written", DialogKind::Confirm, QUrl("https://agenda.example.org/"),
         "Message de https://agenda.example.org"},
        {"an IPv6 host", DialogKind::Prompt, QUrl("http://[::1]:8080/"), "Message de http://[::1]:8080"},
        {"nothing but the origin of an address", DialogKind::Alert,
         QUrl("https://user:secret@example.org/chemin?q=1#f"), "Message de https://example.org"},
        {"an opaque origin (about:blank, data:)", DialogKind::Alert, QUrl("null"), "Message de la page"},
        {"no origin", DialogKind::Prompt, QUrl(), "Message de la page"},
        {"the leave-page question", DialogKind::LeavePage, QUrl("https://127.0.0.1:4443/"), "Quitter cette page ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fw::qt::dialog_title(c.kind, c.origin), QString::fromUtf8(c.title));
    }
}

TEST(PageDialogsTest, OnlyQtsLeavePageQuestionIsOne) {
    const QString leave =
        QStringLiteral("Are you sure you want to leave this page? Changes that you made may not be saved.");
    EXPECT_EQ(fw::qt::confirm_kind(leave), DialogKind::LeavePage);
    EXPECT_EQ(fw::qt::confirm_kind(QStringLiteral("Supprimer l’audience ?")), DialogKind::Confirm);
    EXPECT_EQ(fw::qt::confirm_kind(leave + QLatin1Char(' ')), DialogKind::Confirm);
    EXPECT_EQ(fw::qt::confirm_kind(QString()), DialogKind::Confirm);
}

}  // namespace
}  // namespace vorn::test
