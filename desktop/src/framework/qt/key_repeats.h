#pragma once
// A key held down reaches the pages as its repeats, not as fresh presses.
//
// On X11 the server repeats a held key as a release and a press with one
// and the same timestamp. Qt tells such a pair from the user's own release
// and press only when the press has already arrived as it reads the
// release; a pair that arrives apart (the engine or the machine busy) comes
// as a release and a fresh press, so that the page under a held key saw a
// fresh press every few repeats (every repeat while its own key handler was
// slow). The filter sends such a press on as the repeat it is.

#include <QObject>
#include <QtGlobal>

namespace vorn::fw::qt {

// A key event as the rule needs it: the key's code of the window system and
// the event's timestamp in milliseconds.
struct KeyStroke {
    bool press = false;
    bool repeat = false;  // as Qt reports it
    quint32 code = 0;
    quint64 time = 0;
};

// The rule, over the key events of the window system in their order.
class KeyRepeatRule {
public:
    // Whether this press is a repeat that Qt reports as a fresh press.
    bool repeats(const KeyStroke& stroke);

private:
    bool released_ = false;
    quint32 code_ = 0;
    quint64 time_ = 0;
};

// The application's event filter: sends the key events of the window system
// (to a window, before Qt passes them to its widgets) on, with the presses
// that repeat a held key marked as repeats.
class KeyRepeats final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyRepeatRule rule_;
};

}  // namespace vorn::fw::qt
