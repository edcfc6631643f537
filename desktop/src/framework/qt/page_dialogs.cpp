/*
 * Shows a page's alert(), confirm(), prompt() and leave-page dialogs in a non-modal box attached
 * to the page's window, and waits for the answer in a local event loop. Before each box
 * PageDialogs asks PageDialogRule for a turn, and afterwards it reports the end and whether the
 * user chose to stop further dialogs. It also follows a typed (program) navigation:
 * navigation_allowed records its target and the history entry current at that moment.
 * check_program_navigation, run on address, load and title changes, tells the rule once a new
 * entry started by that navigation is current. dialog_title and confirm_kind choose the box's
 * title and kind from the origin, the page address and the message.
 */
#include "framework/qt/page_dialogs.h"

#include <algorithm>
#include <optional>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace vorn::fw::qt {

namespace {

// The narrowest a message is shown, when the screen leaves room for it.
constexpr int MESSAGE_WIDTH = 360;

int default_port(const QString& scheme) {
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) return 443;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) return 80;
    return -1;
}

// The origin that an address names by scheme, host and port; none for an
// address without a host (about:, data:, an opaque origin). A blob: address
// names the origin of the address it holds.
std::optional<QUrl> named_origin(const QUrl& address) {
    // The path of a blob: address is the address it wraps, so that path is parsed again as an
    // address and its origin is used.
    if (address.scheme() == QLatin1String("blob")) return named_origin(QUrl(address.path()));
    if (address.host().isEmpty()) return std::nullopt;
    QUrl origin;
    origin.setScheme(address.scheme());
    origin.setHost(address.host());
    // port() returns the given default when the address names no port. For a scheme without a
    // default both sides are -1, so a port is set only when the address gives one explicitly.
    const int port = address.port(default_port(address.scheme()));
    if (port != default_port(address.scheme())) origin.setPort(port);
    return origin;
}

// The window system's frame around `window`; none before it is shown.
QSize frame_of(const QWidget* window) {
    // A hidden window's frame geometry is not yet known, so it counts as no frame at all.
    if (window == nullptr || !window->isVisible()) return QSize(0, 0);
    return window->frameGeometry().size() - window->geometry().size();
}

// The box of one dialog; it answers through QDialog's result.
class DialogBox final : public QDialog {
public:
    DialogBox(QWidget* window, DialogKind kind, const QString& title, const QString& message, const QString& value,
              bool offer_stop)
        : QDialog(window) {
        setWindowModality(Qt::NonModal);
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);

        // The leave-page box shows its own French text in place of the English message Qt passes
        // in.
        auto* text = new QLabel(kind == DialogKind::LeavePage ? QString::fromUtf8(LEAVE_PAGE_TEXT) : message);
        // Plain text, so markup in a page's message is shown as typed and never rendered.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The label sits in a scroll area so that fit_message can cap the box's size and let a
        // long message scroll.
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(text);
        layout->addWidget(scroll);

        if (kind == DialogKind::Prompt) {
            field_ = new QLineEdit(value, this);
            layout->addWidget(field_);
        }
        if (offer_stop) {
            // Alt+E chooses it from the keyboard.
            stop_ = new QCheckBox(QLatin1Char('&') + QString::fromUtf8(DIALOG_STOP), this);
            layout->addWidget(stop_);
        }

        auto* buttons = new QDialogButtonBox(this);
        const bool leave = kind == DialogKind::LeavePage;
        QPushButton* accept = buttons->addButton(QString::fromUtf8(leave ? LEAVE_PAGE : DIALOG_OK),
                                                 QDialogButtonBox::AcceptRole);
        // An alert gets OK alone; confirm, prompt and the leave-page question also get a reject
        // button.
        if (kind != DialogKind::Alert) {
            buttons->addButton(QString::fromUtf8(leave ? STAY_ON_PAGE : DIALOG_CANCEL), QDialogButtonBox::RejectRole);
        }
        // Enter presses the accept button.
        accept->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);

        // In a prompt the proposed value is selected, so typing replaces it.
        if (field_ != nullptr) {
            field_->selectAll();
            field_->setFocus();
        } else {
            accept->setFocus();
        }
        // Runs last: it measures the layout's size hint, which must already hold the field, the
        // check box and the buttons.
        fit_message(*scroll, *text, window);
    }

    // Empty for every kind but a prompt.
    QString text() const { return field_ != nullptr ? field_->text() : QString(); }
    bool stop_chosen() const { return stop_ != nullptr && stop_->isChecked(); }

private:
    // The message as large as it needs, within the available area of the
    // screen of the page's window less the rest of the box and its frame
    // (taken to be the window's): beyond that it scrolls.
    void fit_message(QScrollArea& scroll, QLabel& text, const QWidget* window) {
        const QScreen* screen = window != nullptr ? window->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr) return;
        const QRect area = screen->availableGeometry();
        const QSize frame = frame_of(window);
        const QMargins margins = layout()->contentsMargins();

        // With the scroll area shrunk to nothing, the layout's height hint counts only the rest of
        // the box and its margins.
        scroll.setFixedSize(0, 0);
        const int rest = layout()->sizeHint().height();
        const int room_width = std::max(0, area.width() - frame.width() - margins.left() - margins.right());
        const int room_height = std::max(0, area.height() - frame.height() - rest);

        // At least MESSAGE_WIDTH, at most the room. With a room of 1000: a label hint of 200 gives
        // 360, and a hint of 1500 gives 1000.
        const int width = std::min(std::max(text.sizeHint().width(), MESSAGE_WIDTH), room_width);
        // heightForWidth gives -1 when the label has no height-for-width; its plain size hint is
        // used instead.
        int height = text.heightForWidth(width);
        if (height < 0) height = text.sizeHint().height();
        const bool too_tall = height > room_height;
        // A vertical scroll bar takes width beside the text, so it is added, still capped at the
        // room.
        const int shown_width =
            too_tall ? std::min(width + scroll.verticalScrollBar()->sizeHint().width(), room_width) : width;
        // A word wider than the shown width cannot wrap, so a horizontal scroll bar appears and
        // its height is added.
        const bool too_wide = text.minimumSizeHint().width() > shown_width;
        if (too_wide) height += scroll.horizontalScrollBar()->sizeHint().height();

        // The minimum shows the whole message when it fits; the maximum still lets the user
        // enlarge the box up to the room.
        scroll.setMinimumSize(shown_width, std::min(height, room_height));
        scroll.setMaximumSize(room_width, room_height);
        // The keyboard reaches the message only when it scrolls.
        scroll.setFocusPolicy(too_tall || too_wide ? Qt::StrongFocus : Qt::NoFocus);
    }

    QLineEdit* field_ = nullptr;
    QCheckBox* stop_ = nullptr;
};

}  // namespace

// Built once, on the first call, and compared as exact text.
DialogKind confirm_kind(const QString& message) {
    // The text QWebEnginePage gives javaScriptConfirm for a page's
    // beforeunload question, through the same translation.
    static const QString leave_question = QCoreApplication::translate(
        "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
    return message == leave_question ? DialogKind::LeavePage : DialogKind::Confirm;
}

QString dialog_title(DialogKind kind, const QUrl& origin, const QUrl& page) {
    if (kind == DialogKind::LeavePage) return QString::fromUtf8(LEAVE_PAGE_TITLE);
    const std::optional<QUrl> asking = named_origin(origin);
    const std::optional<QUrl> page_origin = named_origin(page);
    if (page_origin && asking != page_origin) {
        if (!asking) return QString::fromUtf8(DIALOG_TITLE_FRAME);
        return QString::fromUtf8(DIALOG_TITLE_FROM_FRAME).arg(asking->toString());
    }
    // The page's own dialog, or one whose page address tells no origin.
    if (!asking) return QString::fromUtf8(DIALOG_TITLE);
    return QString::fromUtf8(DIALOG_TITLE_FROM).arg(asking->toString());
}

// A typed navigation's commit may surface through any one of these three signals, so each one
// triggers the check.
PageDialogs::PageDialogs(QWebEnginePage* page) : QObject(page), page_(page) {
    // What may follow a commit: the address, the load and the title change.
    connect(page, &QWebEnginePage::urlChanged, this, &PageDialogs::check_program_navigation);
    connect(page, &QWebEnginePage::loadingChanged, this, &PageDialogs::check_program_navigation);
    connect(page, &QWebEnginePage::titleChanged, this, &PageDialogs::check_program_navigation);
}

void PageDialogs::navigation_allowed(const QUrl& target, QWebEnginePage::NavigationType type) {
    // A typed navigation starts the program's record. Any other kind, except a redirect, drops it;
    // a redirect continues the navigation already under way.
    if (type == QWebEnginePage::NavigationTypeTyped) {
        program_ = ProgramNavigation{target, current_entry()};
    } else if (type != QWebEnginePage::NavigationTypeRedirect) {
        program_.reset();
    }
}

PageDialogs::Entry PageDialogs::current_entry() const {
    const QWebEngineHistory* history = page_->history();
    return Entry{history->currentItemIndex(), history->currentItem().lastVisited()};
}

void PageDialogs::check_program_navigation() {
    if (!program_) return;
    const QWebEngineHistoryItem item = page_->history()->currentItem();
    // The record ends only when the current entry was started by the target and is not the entry
    // recorded. The visit time is compared too, so a new entry at the same index also counts: {2,
    // t1} against {2, t2} differ.
    if (!item.isValid() || item.originalUrl() != program_->target || current_entry() == program_->before) return;
    program_.reset();
    rule_.program_navigated();
}

void PageDialogs::alert(const QUrl& origin, const QString& message) {
    (void)ask(DialogKind::Alert, origin, message, QString());
}

bool PageDialogs::confirm(const QUrl& origin, const QString& message) {
    const DialogKind kind = confirm_kind(message);
    const std::optional<Answer> answer = ask(kind, origin, message, QString());
    // Without an answer, the leave-page question lets the user leave, and any other confirm() gets
    // false.
    return answer ? answer->accepted : kind == DialogKind::LeavePage;
}

bool PageDialogs::prompt(const QUrl& origin, const QString& message, const QString& value, QString* result) {
    const std::optional<Answer> answer = ask(DialogKind::Prompt, origin, message, value);
    // No answer or a cancel both give false, and *result is left untouched.
    if (!answer || !answer->accepted) return false;
    if (result != nullptr) *result = answer->text;
    return true;
}

void PageDialogs::window_closing() {
    // The rule hears of the close first, so any dialog the page asks later is answered at once;
    // ending then quits a loop that is running.
    rule_.window_closing();
    emit ending();
}

std::optional<PageDialogs::Answer> PageDialogs::ask(DialogKind kind, const QUrl& origin, const QString& message,
                                                    const QString& value) {
    // No box at all: the caller gives the page its default.
    const DialogTurn turn = rule_.ask(kind, PageDialogRule::Clock::now());
    if (turn == DialogTurn::AnswerAtOnce) return std::nullopt;

    // Without a view, the box has no parent window and fit_message falls back to the primary
    // screen.
    QWebEngineView* view = QWebEngineView::forPage(page_);
    QWidget* window = view != nullptr ? view->window() : nullptr;
    // Held by QPointer because the box is a child of the window and may be deleted with it while
    // the loop runs.
    QPointer<DialogBox> box = new DialogBox(window, kind, dialog_title(kind, origin, page_->url()), message, value,
                                            turn == DialogTurn::ShowWithStop);
    QEventLoop loop;
    bool answered = false;
    // Set only by finished, so a loop ended by ending or by the application's exit counts as
    // unanswered.
    connect(box, &QDialog::finished, &loop, [&loop, &answered] {
        answered = true;
        loop.quit();
    });
    connect(this, &PageDialogs::ending, &loop, &QEventLoop::quit);
    box->show();
    box->raise();
    box->activateWindow();
    // Returns at once when the application is ending: its exit ends every
    // event loop, this one included.
    QPointer<PageDialogs> self(this);
    loop.exec(QEventLoop::DialogExec);
    // The page, and these dialogs with it, may be gone by now: the page gets a
    // cancel.
    if (!self) {
        // A box already deleted leaves a null pointer here, and deleting null does nothing.
        delete box;
        return std::nullopt;
    }

    std::optional<Answer> answer;
    bool stop = false;
    if (box) {
        // The result and the text are read only when the box finished; the stop choice is read
        // even when the box ended unanswered.
        if (answered) answer = Answer{box->result() == QDialog::Accepted, box->text()};
        stop = box->stop_chosen();
        delete box;
    }
    // The rule hears of every box that was shown, answered or not, unless the dialogs themselves
    // are gone.
    rule_.ended(PageDialogRule::Clock::now(), stop);
    return answer;
}

}  // namespace vorn::fw::qt
