// The user's presses in a window's page, as its web view's input widget
// sees them: a pointer's press and a key press that counts (not Escape, a
// modifier alone or a shortcut of the window's menu).

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>

#include "framework/qt/user_presses.h"
#include "qt_test_app.h"

namespace vorn::test {
namespace {

// Modifier and lock keys get the names the page uses for them, and the left and right Super and
// Hyper keys share one name. Any other key, including letters, Return and unknown keys, is
// "Unidentified".
TEST(UserPressesTest, KeysAreNamedAsThePageNamesThem) {
    struct Case {
        int key;
        const char* name;
    };
    const Case cases[] = {
        {Qt::Key_Escape, "Escape"},     {Qt::Key_Shift, "Shift"},          {Qt::Key_Control, "Control"},
        {Qt::Key_Alt, "Alt"},           {Qt::Key_AltGr, "AltGraph"},       {Qt::Key_Meta, "Meta"},
        {Qt::Key_Super_L, "Super"},     {Qt::Key_Super_R, "Super"},        {Qt::Key_Hyper_L, "Hyper"},
        {Qt::Key_Hyper_R, "Hyper"},     {Qt::Key_CapsLock, "CapsLock"},    {Qt::Key_NumLock, "NumLock"},
        {Qt::Key_ScrollLock, "ScrollLock"}, {Qt::Key_A, "Unidentified"},   {Qt::Key_Return, "Unidentified"},
        {Qt::Key_unknown, "Unidentified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fw::qt::page_key_name(c.key), QString::fromLatin1(c.name));
    }
}

// A menu bar shortcut is found at any depth, including a submenu. The modifiers must match
// exactly, so Ctrl+Shift+R is not the menu's Ctrl+R, and Ctrl on its own is not a shortcut.
TEST(UserPressesTest, AShortcutOfTheMenuOrOfASubmenuIsTheMenus) {
    qt_app();
    QMenuBar bar;
    QMenu* agenda = bar.addMenu(QStringLiteral("Agenda"));
    agenda->addAction(QStringLiteral("Recharger"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QMenu* more = agenda->addMenu(QStringLiteral("Plus"));
    more->addAction(QStringLiteral("Réglages"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool menus;
    };
    const Case cases[] = {
        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, true},
        {"Ctrl+, of a submenu", Qt::Key_Comma, Qt::ControlModifier, true},
        {"R alone", Qt::Key_R, Qt::NoModifier, false},
        {"Ctrl+Shift+R", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The event is only built and passed to is_menu_shortcut; it is never sent, so no action
        // is triggered.
        const QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(fw::qt::is_menu_shortcut(bar, press), c.menus);
    }
}

TEST(UserPressesTest, PressesInTheViewsInputWidgetCountAsTheyShould) {
    qt_app();
    QMenuBar bar;
    bar.addMenu(QStringLiteral("Agenda"))
        ->addAction(QStringLiteral("Recharger"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QWidget view;
    int acted = 0;
    // The callback adds one to `acted` for each press that counts, so each case below can measure
    // its own effect.
    new fw::qt::UserPresses(&view, &bar, [&acted] { acted += 1; });
    // The input widget comes after the watch, as the engine makes it.
    QWidget* input = new QWidget(&view);

    // A point inside the input widget, mapped to global coordinates for each mouse event.
    const QPointF at(5, 5);
    struct Case {
        const char* what;
        std::function<void()> send;
        bool counts;
    };
    // Each helper returns a closure that builds a fresh event and sends it synchronously to the
    // input widget when the case runs.
    const auto key = [input](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [input, code, modifiers] {
            QKeyEvent press(QEvent::KeyPress, code, modifiers);
            QCoreApplication::sendEvent(input, &press);
        };
    };
    const auto mouse = [input, at](QEvent::Type type) {
        return [input, at, type] {
            QMouseEvent event(type, at, input->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(input, &event);
        };
    };
    // Presses and double-click presses count, but releases and moves do not. Escape, a modifier
    // alone, and the menu's own Ctrl+R are left out, while a combination the menu lacks still
    // counts.
    const Case cases[] = {
        {"a mouse button pressed", mouse(QEvent::MouseButtonPress), true},
        {"its release", mouse(QEvent::MouseButtonRelease), false},
        {"a double click's second press", mouse(QEvent::MouseButtonDblClick), true},
        {"the pointer moved", mouse(QEvent::MouseMove), false},
        {"a letter", key(Qt::Key_A), true},
        {"Enter", key(Qt::Key_Return), true},
        {"Escape", key(Qt::Key_Escape), false},
        {"Shift alone", key(Qt::Key_Shift, Qt::ShiftModifier), false},
        {"AltGr alone", key(Qt::Key_AltGr), false},
        {"the menu's Ctrl+R", key(Qt::Key_R, Qt::ControlModifier), false},
        {"Ctrl+Shift+R, no shortcut of the menu", key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier), true},
        {"a key released", [input] {
             QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
             QCoreApplication::sendEvent(input, &release);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = acted;
        c.send();
        // Because sendEvent delivers synchronously, each case must add exactly one to the counter
        // or nothing.
        EXPECT_EQ(acted - before, c.counts ? 1 : 0);
    }

    // A press on the view itself, outside its input widget, is not one.
    const int before = acted;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The press goes straight to the view, not through its input widget.
    QCoreApplication::sendEvent(&view, &press);
    EXPECT_EQ(acted, before);
}

}  // namespace
}  // namespace vorn::test
