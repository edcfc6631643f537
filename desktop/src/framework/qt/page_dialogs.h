#pragma once
// A page's dialogs: alert(), confirm(), prompt() and the leave-page
// question, shown in French in a box attached to the page's window, as the
// rule of framework/page_dialog_rule.h lets them (a page that opens them in
// a loop is offered to stop them).
//
// Qt 6.4 asks for a dialog synchronously, from within a task of the web
// engine, and gives the page its answer when the call returns. So the box
// runs an event loop of its own: Qt's windows, menus and close requests go
// on, but the engine runs none of its tasks until the box ends (the README
// says what that stops). The box is not modal, so that a close request of
// its window reaches the window: window_closing() then ends the box
// unanswered, and the page's later dialogs are answered at once.

#include <optional>

#include <QObject>
#include <QString>
#include <QUrl>

#include "framework/page_dialog_rule.h"

class QWebEnginePage;

namespace vorn::fw::qt {

// The box's own words.
inline constexpr const char* DIALOG_TITLE_FROM = "Message de %1";  // %1: the origin of the page or frame
inline constexpr const char* DIALOG_TITLE = "Message de la page";  // an origin without a host
inline constexpr const char* DIALOG_OK = "OK";
inline constexpr const char* DIALOG_CANCEL = "Annuler";
inline constexpr const char* DIALOG_STOP = "Empêcher cette page de créer d’autres boîtes de dialogue";
inline constexpr const char* LEAVE_PAGE_TITLE = "Quitter cette page ?";
inline constexpr const char* LEAVE_PAGE_TEXT =
    "Les modifications que vous avez apportées risquent de ne pas être enregistrées.";
inline constexpr const char* LEAVE_PAGE = "Quitter la page";
inline constexpr const char* STAY_ON_PAGE = "Rester sur la page";

enum class DialogKind { Alert, Confirm, Prompt, LeavePage };

// Qt asks the leave-page question as a confirm() whose message is its own
// (English) question; any other confirm() message is the page's.
DialogKind confirm_kind(const QString& message);

// The box's title for a dialog of a page or frame of this origin.
QString dialog_title(DialogKind kind, const QUrl& origin);

class PageDialogs final : public QObject {
    Q_OBJECT
public:
    // A child of `page`, which it follows from document to document.
    explicit PageDialogs(QWebEnginePage* page);

    void alert(const QUrl& origin, const QString& message);
    bool confirm(const QUrl& origin, const QString& message);
    // True with the text typed in *result; false for no answer (null).
    bool prompt(const QUrl& origin, const QString& message, const QString& value, QString* result);

    // The page's window is closing.
    void window_closing();

signals:
    // Ends the box that is shown, unanswered.
    void ending();

private:
    struct Answer {
        bool accepted = false;
        QString text;  // the prompt's
    };
    // The user's answer; nullopt when the user gave none: a dialog answered
    // at once, or a box ended unanswered. The page then gets a cancel, except
    // for the leave-page question: it cannot hold its user on the page.
    std::optional<Answer> ask(DialogKind kind, const QUrl& origin, const QString& message, const QString& value);

    QWebEnginePage* page_;
    PageDialogRule rule_;
};

}  // namespace vorn::fw::qt
