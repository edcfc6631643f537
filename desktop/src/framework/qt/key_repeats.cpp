/*
 * KeyRepeats passes each window's key presses and releases to KeyRepeatRule, which remembers the
 * last release. A press matching that release is sent again to the same window as an auto-repeat
 * press, and the original press is swallowed.
 */
#include "framework/qt/key_repeats.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace vorn::fw::qt {

bool KeyRepeatRule::repeats(const KeyStroke& stroke) {
    if (!stroke.press) {
        released_ = true;
        code_ = stroke.code;
        time_ = stroke.time;
        return false;
    }
    // Example: a release of code 38 at time 1000, then a press of 38 at 1000, is a repeat; a zero
    // code or time never matches.
    const bool repeat =
        !stroke.repeat && released_ && stroke.code != 0 && stroke.code == code_ && stroke.time != 0 && stroke.time == time_;
    released_ = false;
    return repeat;
}

bool KeyRepeats::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const KeyStroke stroke{type == QEvent::KeyPress, key->isAutoRepeat(), key->nativeScanCode(),
                           static_cast<quint64>(key->timestamp())};
    if (!rule_.repeats(stroke)) return false;
    QKeyEvent repeat(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                     key->nativeModifiers(), key->text(), true, static_cast<quint16>(key->count()), key->device());
    repeat.setTimestamp(key->timestamp());
    QCoreApplication::sendEvent(watched, &repeat);
    return true;
}

}  // namespace vorn::fw::qt
