// The words of a page's dialog box: its title names the origin that asks,
// and a frame embedded in the page as one; only Qt's own leave-page question
// is shown as the leave-page question.

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>

#include "framework/qt/page_dialogs.h"

namespace vorn::test {
namespace {

using fw::qt::DialogKind;

TEST(PageDialogsTest, TheTitleNamesTheOriginThatAsksAndAFrameAsOne) {
    struct Case {
        const char* what;
        DialogKind kind;
        QUrl origin;  // as the engine gives it: empty for an opaque origin
        QUrl page;    // the window's address
        const char* title;
    };
    const QUrl platform("https://127.0.0.1:4443/agenda/?vorn_app=agenda");
    const Case cases[] = {
        {"the page's own origin", DialogKind::Alert, QUrl("https://127.0.0.1:4443/"), platform,
         "Message de https://127.0.0.1:4443"},
        {"the default port is not written", DialogKind::Confirm, QUrl("https://agenda.example.org/"),
         QUrl("https://agenda.example.org/agenda/"), "Message de https://agenda.example.org"},
        {"a default port written in the page's address is the same origin", DialogKind::Alert,
         QUrl("https://agenda.example.org/"), QUrl("https://agenda.example.org:443/agenda/"),
         "Message de https://agenda.example.org"},
        {"an IPv6 host", DialogKind::Prompt, QUrl("http://[::1]:8080/"), QUrl("http://[::1]:8080/x"),
         "Message de http://[::1]:8080"},
        {"nothing but the origin of an address", DialogKind::Alert,
         QUrl("https://user:secret@example.org/chemin?q=1#f"), QUrl("https://example.org/"),
         "Message de https://example.org"},
        {"the program's own pages", DialogKind::Alert, QUrl("vorn://localhost/"), QUrl("vorn://localhost/index.html"),
         "Message de vorn://localhost"},
        {"a frame of another host", DialogKind::Prompt, QUrl("https://autre.example/"), platform,
         "Message d’un cadre intégré (https://autre.example)"},
        {"a frame of another port", DialogKind::Alert, QUrl("https://127.0.0.1:4444/"), platform,
         "Message d’un cadre intégré (https://127.0.0.1:4444)"},
        {"a frame of another scheme", DialogKind::Confirm, QUrl("http://127.0.0.1:4443/"), platform,
         "Message d’un cadre intégré (http://127.0.0.1:4443)"},
        {"a frame of an opaque origin (data:, a sandboxed srcdoc)", DialogKind::Prompt, QUrl(), platform,
         "Message d’un cadre intégré à la page"},
        {"an opaque origin written as such", DialogKind::Alert, QUrl("null"), platform,
         "Message d’un cadre intégré à la page"},
        {"a page of a blob: address", DialogKind::Alert, QUrl("https://127.0.0.1:4443/"),
         QUrl("blob:https://127.0.0.1:4443/0b1c"), "Message de https://127.0.0.1:4443"},
        {"a page whose address tells no origin (data:)", DialogKind::Alert, QUrl(), QUrl("data:text/html,x"),
         "Message de la page"},
        {"an about:blank page that took its opener's origin", DialogKind::Alert, QUrl("https://127.0.0.1:4443/"),
         QUrl("about:blank"), "Message de https://127.0.0.1:4443"},
        {"no page address yet", DialogKind::Prompt, QUrl(), QUrl(), "Message de la page"},
        {"the leave-page question", DialogKind::LeavePage, QUrl("https://127.0.0.1:4443/"), platform,
         "Quitter cette page ?"},
        {"the leave-page question of a frame", DialogKind::LeavePage, QUrl("https://autre.example/"), platform,
         "Quitter cette page ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fw::qt::dialog_title(c.kind, c.origin, c.page), QString::fromUtf8(c.title));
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
