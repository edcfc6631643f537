// The menu model's accelerators as Qt key sequences.

#include <gtest/gtest.h>

#include <QKeySequence>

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

}  // namespace
}  // namespace vorn::test
