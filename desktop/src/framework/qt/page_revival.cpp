#include "framework/qt/page_revival.h"

#include <chrono>

#include <QWebEngineHistory>

namespace vorn::fw::qt {

PageRevival::PageRevival(QObject* parent, std::function<bool()> may_revive, std::function<void(const QUrl&)> replace)
    : QObject(parent), may_revive_(std::move(may_revive)), replace_(std::move(replace)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PageRevival::revive);
}

void PageRevival::watch(QWebEnginePage* page) {
    timer_.stop();
    disconnect(watching_);
    page_ = page;
    watching_ = connect(page, &QWebEnginePage::renderProcessTerminated, this,
                        [this](QWebEnginePage::RenderProcessTerminationStatus status, int) { ended(status); });
}

void PageRevival::ended(QWebEnginePage::RenderProcessTerminationStatus status) {
    if (!page_ || status == QWebEnginePage::NormalTerminationStatus) return;
    // The history's current entry is the last committed document; before
    // any, the address the page was loading.
    const QWebEngineHistoryItem current = page_->history()->currentItem();
    committed_ = current.isValid() && !current.url().isEmpty() ? current.url() : page_->url();
    shown_ = page_->url();
    // Never from within the engine's notification: a pause of zero runs on
    // the event loop's next turn.
    timer_.start(std::chrono::duration_cast<std::chrono::milliseconds>(rule_.died(PageRevivalRule::Clock::now())));
}

void PageRevival::revive() {
    if (!page_ || !may_revive_()) return;
    // A navigation asked for while the page waited (the program's) goes on
    // in the new page. (A page that never committed a document may have
    // lost its address with its process.)
    const QUrl now = page_->url();
    const QUrl address = !now.isEmpty() && now != shown_ ? now : committed_;
    if (address.isEmpty()) return;
    rule_.reloaded(PageRevivalRule::Clock::now());
    replace_(address);
}

}  // namespace vorn::fw::qt
