/*
 * Emits the page's own document title: on each title report or load end it checks the current
 * history entry's title, tells that title when present, and otherwise tells an empty title once no
 * load is running.
 */
#include "framework/qt/document_title.h"

#include <QWebEngineHistory>
#include <QWebEnginePage>

namespace vorn::fw::qt {

DocumentTitle::DocumentTitle(QWebEnginePage* page) : QObject(page), page_(page) {
    connect(page, &QWebEnginePage::titleChanged, this, &DocumentTitle::title_reported);
    connect(page, &QWebEnginePage::loadFinished, this, &DocumentTitle::load_ended);
}

QString DocumentTitle::own_title() const {
    const QWebEngineHistoryItem entry = page_->history()->currentItem();
    return entry.isValid() ? entry.title() : QString();
}

void DocumentTitle::title_reported() {
    const QString own = own_title();
    if (!own.isEmpty()) {
        tell(own);
    } else if (!page_->isLoading()) {
        tell(QString());
    }
}

void DocumentTitle::load_ended() {
    // The check holds before anything was told (told_ empty) and after a non-empty title, so an
    // empty title is not told twice in a row.
    if (own_title().isEmpty() && told_ != QString()) tell(QString());
}

void DocumentTitle::tell(const QString& title) {
    told_ = title;
    emit changed(title);
}

}  // namespace vorn::fw::qt
