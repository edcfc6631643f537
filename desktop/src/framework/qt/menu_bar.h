#pragma once
// The menu model turned into a window's QMenuBar. Items of the program's own
// report their id; predefined roles carry the framework's own French labels
// and act through `role`.

#include <functional>
#include <string>

#include <QKeySequence>
#include <QString>

#include "core/result.h"
#include "framework/menu.h"

class QMenuBar;
class QWidget;

namespace vorn::fw::qt {

struct MenuTarget {
    std::function<void(const std::string& id)> item;
    std::function<void(MenuRole role)> role;
};

QMenuBar* build_menu_bar(const Menu& menu, const MenuTarget& target, QWidget* parent);

QString role_label(MenuRole role);
QKeySequence role_shortcut(MenuRole role);

// Checks every accelerator of the model; the first one that does not read
// fails with a description.
core::Status check_menu(const Menu& menu);

}  // namespace vorn::fw::qt
