/*
 * Builds a QMenuBar from the menu model by recursing through its submenus. Each action gets its
 * shortcut, and its trigger goes to the MenuTarget callbacks, by id for the program's own items
 * and by role for predefined ones. check_menu validates the same model, and role_label and
 * role_shortcut give the fixed text and keys of each role.
 */
#include "framework/qt/menu_bar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "framework/qt/accelerator.h"

namespace vorn::fw::qt {

namespace {

// An accelerator that accelerator_to_portable_text cannot convert, or that Qt cannot parse, gives
// an empty sequence; check_items treats an empty result as unreadable.
QKeySequence accelerator_sequence(const std::string& accelerator) {
    const std::optional<std::string> text = accelerator_to_portable_text(accelerator);
    if (!text) return {};
    return QKeySequence::fromString(QString::fromStdString(*text), QKeySequence::PortableText);
}

void add_items(QMenu* menu, const std::vector<MenuItem>& items, const MenuTarget& target) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu->addSeparator();
                break;
            case MenuItem::Kind::Submenu:
                // Submenus nest to any depth; each child menu is created inside its parent menu.
                add_items(menu->addMenu(QString::fromStdString(item.label)), item.children, target);
                break;
            case MenuItem::Kind::Predefined: {
                QAction* action = menu->addAction(role_label(item.role));
                action->setShortcut(role_shortcut(item.role));
                const MenuRole role = item.role;
                // The callback and the role are copied into the lambda, so the MenuTarget passed
                // in need not outlive the build; using menu as context ties the connection to the
                // menu's lifetime.
                QObject::connect(action, &QAction::triggered, menu, [chosen = target.role, role] { chosen(role); });
                break;
            }
            case MenuItem::Kind::Action: {
                QAction* action = menu->addAction(QString::fromStdString(item.label));
                // An unreadable accelerator leaves the action with an empty shortcut here;
                // check_menu is where such accelerators are reported.
                if (!item.accelerator.empty()) action->setShortcut(accelerator_sequence(item.accelerator));
                const std::string id = item.id;
                QObject::connect(action, &QAction::triggered, menu, [chosen = target.item, id] { chosen(id); });
                break;
            }
        }
    }
}

core::Status check_items(const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        // A nested failure is returned at once, so the first unreadable accelerator in depth-first
        // order is the one reported.
        if (item.kind == MenuItem::Kind::Submenu) {
            core::Status inner = check_items(item.children);
            if (!inner) return inner;
        }
        // Only Action items are checked; predefined roles take their keys from role_shortcut.
        if (item.kind == MenuItem::Kind::Action && !item.accelerator.empty() &&
            accelerator_sequence(item.accelerator).isEmpty()) {
            return core::fail("raccourci de menu illisible : « " + item.accelerator + " »");
        }
    }
    return core::ok();
}

}  // namespace

QMenuBar* build_menu_bar(const Menu& menu, const MenuTarget& target, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    for (const MenuItem& submenu : menu.submenus) {
        // Top-level entries that are not submenus are skipped here, while check_menu refuses them.
        if (submenu.kind != MenuItem::Kind::Submenu) continue;
        add_items(bar->addMenu(QString::fromStdString(submenu.label)), submenu.children, target);
    }
    return bar;
}

core::Status check_menu(const Menu& menu) {
    for (const MenuItem& submenu : menu.submenus) {
        if (submenu.kind != MenuItem::Kind::Submenu) {
            return core::fail("la barre de menus ne contient que des sous-menus");
        }
        core::Status inner = check_items(submenu.children);
        if (!inner) return inner;
    }
    return core::ok();
}

// Each enumerated role has a label; the final return is reached only for a value outside the
// enumeration.
QString role_label(MenuRole role) {
    // As a French desktop names them; where Qt's own French catalogue
    // (qtbase_fr) has the item, the same words.
    switch (role) {
        case MenuRole::About: return QStringLiteral("À propos");
        case MenuRole::Hide: return QStringLiteral("Masquer");
        case MenuRole::HideOthers: return QStringLiteral("Masquer les autres");
        case MenuRole::Quit: return QStringLiteral("Quitter");
        case MenuRole::Undo: return QStringLiteral("Annuler");
        case MenuRole::Redo: return QStringLiteral("Rétablir");
        case MenuRole::Cut: return QStringLiteral("Couper");
        case MenuRole::Copy: return QStringLiteral("Copier");
        case MenuRole::Paste: return QStringLiteral("Coller");
        case MenuRole::SelectAll: return QStringLiteral("Tout sélectionner");
        case MenuRole::ToggleFullScreen: return QStringLiteral("Plein écran");
        case MenuRole::Minimize: return QStringLiteral("Réduire la fenêtre");
        case MenuRole::Maximize: return QStringLiteral("Agrandir la fenêtre");
        case MenuRole::CloseWindow: return QStringLiteral("Fermer la fenêtre");
    }
    return {};
}

// Roles in the last group have no shortcut and get an empty sequence; Redo uses Ctrl+Y.
QKeySequence role_shortcut(MenuRole role) {
    switch (role) {
        case MenuRole::Quit: return QKeySequence(QStringLiteral("Ctrl+Q"));
        case MenuRole::Undo: return QKeySequence(QStringLiteral("Ctrl+Z"));
        case MenuRole::Redo: return QKeySequence(QStringLiteral("Ctrl+Y"));
        case MenuRole::Cut: return QKeySequence(QStringLiteral("Ctrl+X"));
        case MenuRole::Copy: return QKeySequence(QStringLiteral("Ctrl+C"));
        case MenuRole::Paste: return QKeySequence(QStringLiteral("Ctrl+V"));
        case MenuRole::SelectAll: return QKeySequence(QStringLiteral("Ctrl+A"));
        case MenuRole::ToggleFullScreen: return QKeySequence(QStringLiteral("F11"));
        case MenuRole::Minimize: return QKeySequence(QStringLiteral("Ctrl+M"));
        case MenuRole::CloseWindow: return QKeySequence(QStringLiteral("Ctrl+W"));
        case MenuRole::About:
        case MenuRole::Hide:
        case MenuRole::HideOthers:
        case MenuRole::Maximize:
            return {};
    }
    return {};
}

}  // namespace vorn::fw::qt
