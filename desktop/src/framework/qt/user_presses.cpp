/*
 * Reports the user's pointer and key presses in the web view's input widget to a callback. The
 * constructor filters the view itself, only to learn of new children, and every child widget,
 * watching each new one when a ChildAdded event arrives. A pointer press always counts. A key
 * press counts when it is not a shortcut of the menu bar or its submenus and is_action_key accepts
 * the key's page name. The filter never consumes an event, so the widgets still get every press.
 */
#include "framework/qt/user_presses.h"

#include <QAction>
#include <QChildEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "framework/qt/guarded_call.h"
#include "framework/user_action_keys.h"

namespace vorn::fw::qt {

namespace {

// Recurses into submenus, so a shortcut nested at any depth is found. Only an exact match counts,
// so the first part of a multi-key sequence does not.
bool has_shortcut(const QList<QAction*>& actions, const QKeySequence& pressed) {
    for (const QAction* action : actions) {
        if (action->menu() != nullptr && has_shortcut(action->menu()->actions(), pressed)) return true;
        for (const QKeySequence& shortcut : action->shortcuts()) {
            if (shortcut.matches(pressed) == QKeySequence::ExactMatch) return true;
        }
    }
    return false;
}

}  // namespace

QString page_key_name(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Escape: return QStringLiteral("Escape");
        case Qt::Key_Shift: return QStringLiteral("Shift");
        case Qt::Key_Control: return QStringLiteral("Control");
        case Qt::Key_Alt: return QStringLiteral("Alt");
        case Qt::Key_AltGr: return QStringLiteral("AltGraph");
        case Qt::Key_Meta: return QStringLiteral("Meta");
        case Qt::Key_Super_L:
        case Qt::Key_Super_R: return QStringLiteral("Super");
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R: return QStringLiteral("Hyper");
        case Qt::Key_CapsLock: return QStringLiteral("CapsLock");
        case Qt::Key_NumLock: return QStringLiteral("NumLock");
        case Qt::Key_ScrollLock: return QStringLiteral("ScrollLock");
        default: return QStringLiteral("Unidentified");
    }
}

bool is_menu_shortcut(const QMenuBar& menu, const QKeyEvent& event) {
    // The keypad modifier is dropped so that a keypad digit or operator compares like the main
    // keyboard's key. For example, Ctrl with keypad plus compares as Ctrl++.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(event.key())));
    return has_shortcut(menu.actions(), pressed);
}

UserPresses::UserPresses(QWidget* view, const QMenuBar* menu, std::function<void()> acted)
    : QObject(view), view_(view), menu_(menu), acted_(std::move(acted)) {
    // The input widget is a child of the view, made again when the engine
    // replaces its render widget.
    view->installEventFilter(this);
    // Children that exist before the filter was installed never send ChildAdded, so they are
    // watched here.
    for (QObject* child : view->children()) watch(child);
}

void UserPresses::watch(QObject* input) {
    if (!input->isWidgetType()) return;
    // Removing first leaves a single installation when the same child is watched twice, at
    // construction and again from ChildAdded.
    input->removeEventFilter(this);
    input->installEventFilter(this);
}

bool UserPresses::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        // Events of the view itself only serve to find new children and never count as presses.
        if (event->type() == QEvent::ChildAdded) watch(static_cast<QChildEvent*>(event)->child());
        return false;
    }
    bool acted = false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress: acted = true; break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Without a menu bar, no key is treated as a menu shortcut.
            const bool shortcut = menu_ != nullptr && is_menu_shortcut(*menu_, *key);
            acted = !shortcut && is_action_key(page_key_name(key->key()).toStdString());
            break;
        }
        default: break;
    }
    if (acted) call_guarded(acted_);
    // Returning false after the callback lets the press reach the page as usual.
    return false;
}

}  // namespace vorn::fw::qt
