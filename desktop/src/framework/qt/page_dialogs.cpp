#include "framework/qt/page_dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace vorn::fw::qt {

namespace {

// The box of one dialog; it answers through QDialog's result.
class DialogBox final : public QDialog {
public:
    DialogBox(QWidget* window, DialogKind kind, const QUrl& origin, const QString& message, const QString& value,
              bool offer_stop)
        : QDialog(window) {
        setWindowModality(Qt::NonModal);
        setWindowTitle(dialog_title(kind, origin));
        auto* layout = new QVBoxLayout(this);

        auto* text = new QLabel(kind == DialogKind::LeavePage ? QString::fromUtf8(LEAVE_PAGE_TEXT) : message, this);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setMinimumWidth(360);
        layout->addWidget(text);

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
        if (kind != DialogKind::Alert) {
            buttons->addButton(QString::fromUtf8(leave ? STAY_ON_PAGE : DIALOG_CANCEL), QDialogButtonBox::RejectRole);
        }
        accept->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);

        if (field_ != nullptr) {
            field_->selectAll();
            field_->setFocus();
        } else {
            accept->setFocus();
        }
    }

    QString text() const { return field_ != nullptr ? field_->text() : QString(); }
    bool stop_chosen() const { return stop_ != nullptr && stop_->isChecked(); }

private:
    QLineEdit* field_ = nullptr;
    QCheckBox* stop_ = nullptr;
};

}  // namespace

DialogKind confirm_kind(const QString& message) {
    // The text QWebEnginePage gives javaScriptConfirm for a page's
    // beforeunload question, through the same translation.
    static const QString leave_question = QCoreApplication::translate(
        "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
    return message == leave_question ? DialogKind::LeavePage : DialogKind::Confirm;
}

QString dialog_title(DialogKind kind, const QUrl& origin) {
    if (kind == DialogKind::LeavePage) return QString::fromUtf8(LEAVE_PAGE_TITLE);
    if (origin.host().isEmpty()) return QString::fromUtf8(DIALOG_TITLE);
    const QString shown =
        origin.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    return QString::fromUtf8(DIALOG_TITLE_FROM).arg(shown);
}

PageDialogs::PageDialogs(QWebEnginePage* page) : QObject(page), page_(page) {
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus: rule_.load_started(); break;
            case QWebEngineLoadingInfo::LoadSucceededStatus: rule_.load_ended(true); break;
            case QWebEngineLoadingInfo::LoadFailedStatus: rule_.load_ended(info.isErrorPage()); break;
            case QWebEngineLoadingInfo::LoadStoppedStatus: rule_.load_ended(false); break;
        }
    });
    connect(page, &QWebEnginePage::urlChanged, this, [this] { rule_.address_changed(); });
}

void PageDialogs::alert(const QUrl& origin, const QString& message) {
    (void)ask(DialogKind::Alert, origin, message, QString());
}

bool PageDialogs::confirm(const QUrl& origin, const QString& message) {
    const DialogKind kind = confirm_kind(message);
    const std::optional<Answer> answer = ask(kind, origin, message, QString());
    return answer ? answer->accepted : kind == DialogKind::LeavePage;
}

bool PageDialogs::prompt(const QUrl& origin, const QString& message, const QString& value, QString* result) {
    const std::optional<Answer> answer = ask(DialogKind::Prompt, origin, message, value);
    if (!answer || !answer->accepted) return false;
    if (result != nullptr) *result = answer->text;
    return true;
}

void PageDialogs::window_closing() {
    rule_.window_closing();
    emit ending();
}

std::optional<PageDialogs::Answer> PageDialogs::ask(DialogKind kind, const QUrl& origin, const QString& message,
                                                    const QString& value) {
    const DialogTurn turn = rule_.ask(PageDialogRule::Clock::now());
    if (turn == DialogTurn::AnswerAtOnce) return std::nullopt;

    QWebEngineView* view = QWebEngineView::forPage(page_);
    QWidget* window = view != nullptr ? view->window() : nullptr;
    QPointer<DialogBox> box = new DialogBox(window, kind, origin, message, value, turn == DialogTurn::ShowWithStop);
    QEventLoop loop;
    bool answered = false;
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
        delete box;
        return std::nullopt;
    }

    std::optional<Answer> answer;
    bool stop = false;
    if (box) {
        if (answered) answer = Answer{box->result() == QDialog::Accepted, box->text()};
        stop = box->stop_chosen();
        delete box;
    }
    rule_.ended(PageDialogRule::Clock::now(), stop);
    return answer;
}

}  // namespace vorn::fw::qt
