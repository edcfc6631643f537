#pragma once
// The plain menu model that the framework attaches to every window.

#include <string>
#include <vector>

namespace vorn::fw {

// Ready-made items; they carry the framework's own labels and act by themselves.
enum class MenuRole {
    About, Hide, HideOthers, Quit,
    Undo, Redo, Cut, Copy, Paste, SelectAll,
    ToggleFullScreen, Minimize, Maximize, CloseWindow,
};

struct MenuItem {
    enum class Kind { Action, Separator, Predefined, Submenu };
    Kind kind = Kind::Action;
    std::string id;           // Action
    std::string label;        // Action, Submenu
    std::string accelerator;  // Action; framework notation ("CmdOrCtrl+Shift+H"), may be empty
    MenuRole role = MenuRole::About;  // Predefined
    std::vector<MenuItem> children;   // Submenu

    static MenuItem action(std::string id, std::string label, std::string accelerator = {}) {
        MenuItem item;
        item.id = std::move(id);
        item.label = std::move(label);
        item.accelerator = std::move(accelerator);
        return item;
    }
    static MenuItem separator() {
        MenuItem item;
        item.kind = Kind::Separator;
        return item;
    }
    static MenuItem predefined(MenuRole role) {
        MenuItem item;
        item.kind = Kind::Predefined;
        item.role = role;
        return item;
    }
    static MenuItem submenu(std::string label, std::vector<MenuItem> children) {
        MenuItem item;
        item.kind = Kind::Submenu;
        item.label = std::move(label);
        item.children = std::move(children);
        return item;
    }
};

// The menu bar: its submenus in order.
struct Menu {
    std::vector<MenuItem> submenus;
};

}  // namespace vorn::fw
