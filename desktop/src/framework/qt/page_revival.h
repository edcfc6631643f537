#pragma once
// Gives a window a new page when the process of its page ends abnormally (a
// crash, the system's out-of-memory killer): the engine leaves such a page
// empty for good. When: framework/page_revival_rule.h.
//
// The new page loads the dead page's last committed address (or the address
// the program asked for since), as the program's own navigation: the
// window's navigation hook is asked as for any other, and nothing is handed
// over outside the page. The dead page itself is not loaded again: Qt 6.4
// may then send the page's document-creation scripts (the page API, the
// window's own scripts) nowhere, for that page's whole life, when two pages
// lost their processes together. Nothing is done once the window is
// closing or the program is ending.

#include <functional>

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

#include "framework/page_revival_rule.h"

namespace vorn::fw::qt {

class PageRevival final : public QObject {
public:
    // `may_revive` answers false once the window is closing or the program
    // ends; `replace` gives the window a new page in place of the dead one
    // and loads the address in it. Both are called from the event loop.
    PageRevival(QObject* parent, std::function<bool()> may_revive, std::function<void(const QUrl&)> replace);

    // The window's page, each one it gets.
    void watch(QWebEnginePage* page);

private:
    // The watched page's process ended.
    void ended(QWebEnginePage::RenderProcessTerminationStatus status);
    void revive();

    std::function<bool()> may_revive_;
    std::function<void(const QUrl&)> replace_;
    PageRevivalRule rule_;
    QTimer timer_;
    QPointer<QWebEnginePage> page_;
    QMetaObject::Connection watching_;
    QUrl committed_;  // the page's last committed address when its process ended
    QUrl shown_;      // the page's address then
};

}  // namespace vorn::fw::qt
