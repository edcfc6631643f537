#pragma once
// The user's presses in a window's page, as the window sees them: a press of
// a pointer (mouse, touch, pen) or a key that reaches the web view's input
// widget, where the user's input arrives and a page's script cannot reach.
// A key press counts as framework/user_action_keys.h says; a shortcut of
// the window's menu, which the menu usually takes before the view, does not.
//
// Presses sent to the page by DevTools reach the engine without passing
// through the widget, and are not seen here.

#include <functional>

#include <QObject>
#include <QString>

class QKeyEvent;
class QMenuBar;
class QWidget;

namespace vorn::fw::qt {

// The pressed key as a page's KeyboardEvent.key names it, for Escape and the
// modifier keys; "Unidentified" for any other key.
QString page_key_name(int qt_key);

// Whether the key, with its modifiers, is the shortcut of an item of `menu`
// or of one of its submenus.
bool is_menu_shortcut(const QMenuBar& menu, const QKeyEvent& event);

class UserPresses final : public QObject {
public:
    // Calls `acted` for each press in a child widget of `view` (the web
    // view's input widget) that counts as the user's action; `menu`: the
    // window's menu bar, whose shortcuts do not count. A child of `view`.
    UserPresses(QWidget* view, const QMenuBar* menu, std::function<void()> acted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* input);

    QWidget* view_;
    const QMenuBar* menu_;
    std::function<void()> acted_;
};

}  // namespace vorn::fw::qt
