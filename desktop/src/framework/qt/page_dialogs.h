#pragma once
// A page's dialogs: alert(), confirm(), prompt() and the leave-page
// question, shown in French in a box attached to the page's window, as the
// rule of framework/page_dialog_rule.h lets them (a page that opens them in
// a loop is offered to stop them). The box never outgrows the available
// area of its screen: a long message scrolls within it.
//
// Qt 6.4 asks for a dialog synchronously, from within a task of the web
// engine, and gives the page its answer when the call returns. So the box
// runs an event loop of its own: Qt's windows, menus and close requests go
// on, but the engine runs none of its tasks until the box ends (the README
// says what that stops). The box is not modal, so that a close request of
// its window reaches the window: window_closing() then ends the box
// unanswered, and the page's later dialogs are answered at once.

#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

#include "framework/page_dialog_rule.h"

namespace vorn::fw::qt {

// The box's own words.
inline constexpr const char* DIALOG_TITLE_FROM = "Message de %1";  // %1: the page's origin
inline constexpr const char* DIALOG_TITLE = "Message de la page";  // a page whose origin has no host
// A frame of another origin than the page's: %1, its origin.
inline constexpr const char* DIALOG_TITLE_FROM_FRAME = "Message d’un cadre intégré (%1)";
// A frame of an opaque origin (data:, a sandboxed frame) in a page of another.
inline constexpr const char* DIALOG_TITLE_FRAME = "Message d’un cadre intégré à la page";
inline constexpr const char* DIALOG_OK = "OK";
inline constexpr const char* DIALOG_CANCEL = "Annuler";
inline constexpr const char* DIALOG_STOP = "Empêcher cette page de créer d’autres boîtes de dialogue";
inline constexpr const char* LEAVE_PAGE_TITLE = "Quitter cette page ?";
inline constexpr const char* LEAVE_PAGE_TEXT =
    "Les modifications que vous avez apportées risquent de ne pas être enregistrées.";
inline constexpr const char* LEAVE_PAGE = "Quitter la page";
inline constexpr const char* STAY_ON_PAGE = "Rester sur la page";

using fw::DialogKind;

// Qt asks the leave-page question as a confirm() whose message is its own
// (English) question; any other confirm() message is the page's.
DialogKind confirm_kind(const QString& message);

// The box's title for a dialog of a page or frame of `origin` (the engine
// gives an empty one for an opaque origin), asked while the window shows
// `page`. A dialog comes from a frame embedded in the page when its origin
// is not the page's; when the page's address does not tell its origin
// (about:blank, data:), the dialog is counted as the page's.
QString dialog_title(DialogKind kind, const QUrl& origin, const QUrl& page);

class PageDialogs final : public QObject {
    Q_OBJECT
public:
    // A child of `page`.
    explicit PageDialogs(QWebEnginePage* page);

    void alert(const QUrl& origin, const QString& message);
    bool confirm(const QUrl& origin, const QString& message);
    // True with the text typed in *result; false for no answer (null).
    bool prompt(const QUrl& origin, const QString& message, const QString& value, QString* result);

    // The user pressed a pointer or a key in the page (user_presses.h).
    void user_acted() { rule_.user_acted(); }
    // A top-frame navigation of the page to `target` is allowed to load. A
    // typed one is the program's own (its first page, a menu page, a program
    // link): once the page's current history entry is a new one that it
    // started (its original address, the target before any redirect), the
    // stop ends. A navigation of the page's own allowed before that keeps
    // the stop; a redirect goes on with the navigation under way. (Qt shows
    // the target of the program's navigation as the page's address before
    // it commits, while the document it replaces still runs.)
    void navigation_allowed(const QUrl& target, QWebEnginePage::NavigationType type);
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

    // The page's current history entry: its place and when it was visited.
    struct Entry {
        int index = -1;
        QDateTime visited;
        bool operator==(const Entry& other) const { return index == other.index && visited == other.visited; }
    };
    struct ProgramNavigation {
        QUrl target;
        Entry before;  // the entry current when it started
    };
    Entry current_entry() const;
    void check_program_navigation();

    QWebEnginePage* page_;
    PageDialogRule rule_;
    std::optional<ProgramNavigation> program_;
};

}  // namespace vorn::fw::qt
