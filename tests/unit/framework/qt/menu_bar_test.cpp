// The menu model's accelerators as Qt key sequences, and the ready-made
// items and About box in French.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "framework/qt/about_box.h"
#include "framework/qt/accelerator.h"
#include "framework/qt/menu_bar.h"
#include "qt_test_app.h"

namespace vorn::test {
namespace {

fw::Menu menu_with(std::string accelerator) {
    fw::Menu menu;
    menu.submenus.push_back(fw::MenuItem::submenu(
        "Agenda", {fw::MenuItem::action("page:home", "Agenda", std::move(accelerator)), fw::MenuItem::separator(),
                   fw::MenuItem::submenu("Plus", {fw::MenuItem::predefined(fw::MenuRole::Quit)})}));
    return menu;
}

TEST(MenuBarTest, ApplicationAcceleratorsBecomeKeySequences) {
    qt_app();
    const std::vector<std::string> accelerators = {"CmdOrCtrl+,",       "CmdOrCtrl+R",       "CmdOrCtrl+=",
                                                   "CmdOrCtrl+-",       "CmdOrCtrl+0",       "CmdOrCtrl+Shift+H",
                                                   "CmdOrCtrl+Shift+A", "CmdOrCtrl+Shift+M", "CmdOrCtrl+Shift+N"};
    for (const std::string& accelerator : accelerators) {
        EXPECT_TRUE(fw::qt::check_menu(menu_with(accelerator)).ok()) << accelerator;
    }
    const std::optional<std::string> text = fw::accelerator_to_portable_text("CmdOrCtrl+Shift+H");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(QKeySequence::fromString(QString::fromStdString(*text), QKeySequence::PortableText),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
    EXPECT_EQ(QKeySequence::fromString(QStringLiteral("Ctrl+="), QKeySequence::PortableText),
              QKeySequence(Qt::CTRL | Qt::Key_Equal));
    EXPECT_EQ(QKeySequence::fromString(QStringLiteral("Ctrl+-"), QKeySequence::PortableText),
              QKeySequence(Qt::CTRL | Qt::Key_Minus));
}

TEST(MenuBarTest, UnreadableAcceleratorOrItemOutsideASubmenuFailsTheMenu) {
    qt_app();
    const core::Status bad = fw::qt::check_menu(menu_with("CmdOrCtrl+Nope"));
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("CmdOrCtrl+Nope"), std::string::npos);
    fw::Menu loose;
    loose.submenus.push_back(fw::MenuItem::action("x", "X"));
    EXPECT_FALSE(fw::qt::check_menu(loose).ok());
    EXPECT_TRUE(fw::qt::check_menu(fw::Menu{}).ok());
}

struct ReadyMadeItem {
    fw::MenuRole role;
    const char* label;
    const char* shortcut;  // portable text; empty: none
};

TEST(MenuBarTest, ReadyMadeItemsShowFrenchLabelsAndKeepTheirRolesAndShortcuts) {
    qt_app();
    const ReadyMadeItem items[] = {
        {fw::MenuRole::About, "À propos", ""},
        {fw::MenuRole::Hide, "Masquer", ""},
        {fw::MenuRole::HideOthers, "Masquer les autres", ""},
        {fw::MenuRole::Quit, "Quitter", "Ctrl+Q"},
        {fw::MenuRole::Undo, "Annuler", "Ctrl+Z"},
        {fw::MenuRole::Redo, "Rétablir", "Ctrl+Y"},
        {fw::MenuRole::Cut, "Couper", "Ctrl+X"},
        {fw::MenuRole::Copy, "Copier", "Ctrl+C"},
        {fw::MenuRole::Paste, "Coller", "Ctrl+V"},
        {fw::MenuRole::SelectAll, "Tout sélectionner", "Ctrl+A"},
        {fw::MenuRole::ToggleFullScreen, "Plein écran", "F11"},
        {fw::MenuRole::Minimize, "Réduire la fenêtre", "Ctrl+M"},
        {fw::MenuRole::Maximize, "Agrandir la fenêtre", ""},
        {fw::MenuRole::CloseWindow, "Fermer la fenêtre", "Ctrl+W"},
    };
    std::vector<fw::MenuItem> children;
    for (const ReadyMadeItem& item : items) children.push_back(fw::MenuItem::predefined(item.role));
    fw::Menu menu;
    menu.submenus.push_back(fw::MenuItem::submenu("Tout", std::move(children)));

    std::vector<fw::MenuRole> chosen;
    const std::unique_ptr<QMenuBar> bar(fw::qt::build_menu_bar(
        menu, fw::qt::MenuTarget{[](const std::string&) {}, [&chosen](fw::MenuRole role) { chosen.push_back(role); }},
        nullptr));
    ASSERT_EQ(bar->actions().size(), 1);
    const QList<QAction*> actions = bar->actions().front()->menu()->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(items)));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const ReadyMadeItem& item = items[i];
        SCOPED_TRACE(item.label);
        EXPECT_EQ(actions[i]->text(), QString::fromUtf8(item.label));
        EXPECT_EQ(actions[i]->shortcut(), QKeySequence::fromString(QString::fromLatin1(item.shortcut),
                                                                   QKeySequence::PortableText));
        actions[i]->trigger();
        ASSERT_FALSE(chosen.empty());
        EXPECT_EQ(chosen.back(), item.role);
    }
    EXPECT_EQ(chosen.size(), std::size(items));
}

TEST(MenuBarTest, AboutBoxIsFrench) {
    qt_app();
    const std::unique_ptr<QMessageBox> box(fw::qt::about_box("VORN Agenda", "1.0.0", QIcon(), nullptr));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("À propos de VORN Agenda"));
    EXPECT_EQ(box->text(), QStringLiteral("VORN Agenda\nVersion 1.0.0"));
    const QList<QAbstractButton*> buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.front()->text(), QStringLiteral("OK"));
    EXPECT_EQ(box->buttonRole(buttons.front()), QMessageBox::AcceptRole);
}

}  // namespace
}  // namespace vorn::test
