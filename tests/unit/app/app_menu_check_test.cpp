// The application menu as the Qt backend receives it at start-up, and the
// menu bar it shows from it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "framework/qt/menu_bar.h"
#include "framework/qt/qt_test_app.h"
#include "shell/app_menu.h"
#include "support/fake_framework.h"

namespace vorn::test {
namespace {

TEST(AppMenuCheckTest, TheBackendAcceptsTheWholeApplicationMenu) {
    // The Qt application object must exist before any QMenu or QMenuBar is made, so each test
    // creates it first.
    qt_app();
    FakeApp app;
    core::Result<fw::Menu> menu = shell::build_app_menu(app);
    ASSERT_TRUE(menu.ok());
    // check_menu reports through a Status, and its error text is streamed into the failure
    // message.
    const core::Status checked = fw::qt::check_menu(*menu);
    EXPECT_TRUE(checked.ok()) << checked.error();
}

TEST(AppMenuCheckTest, EveryItemOfTheMenuBarIsFrench) {
    qt_app();
    FakeApp app;
    core::Result<fw::Menu> menu = shell::build_app_menu(app);
    ASSERT_TRUE(menu.ok());
    // The bar is built with no parent widget, so nothing else deletes it and the unique_ptr owns
    // it.
    const std::unique_ptr<QMenuBar> bar(fw::qt::build_menu_bar(*menu, fw::qt::MenuTarget{}, nullptr));
    // "Submenu > label | shortcut", separators left out.
    std::vector<std::string> shown;
    // Each top-level action is taken to carry a submenu: menu() is dereferenced without a null
    // check, so an action without one would crash the test rather than fail it.
    for (QAction* submenu : bar->actions()) {
        for (QAction* item : submenu->menu()->actions()) {
            if (item->isSeparator()) continue;
            // PortableText writes shortcuts the same way on every platform, so the expected
            // strings do not depend on the host; for example the quit item gives "VORN Agenda >
            // Quitter | Ctrl+Q", and an item with no shortcut ends in "| ".
            shown.push_back((submenu->text() + " > " + item->text() + " | " +
                             item->shortcut().toString(QKeySequence::PortableText))
                                .toStdString());
        }
    }
    // The vectors are compared element by element, so moving an item, renaming it or changing its
    // shortcut all fail the test; separators are left out and do not count.
    const std::vector<std::string> expected = {
        "VORN Agenda > À propos | ",
        "VORN Agenda > Rechercher une mise à jour… | ",
        "VORN Agenda > Connexion serveur… | Ctrl+,",
        "VORN Agenda > Masquer | ",
        "VORN Agenda > Masquer les autres | ",
        "VORN Agenda > Quitter | Ctrl+Q",
        "Édition > Annuler | Ctrl+Z",
        "Édition > Rétablir | Ctrl+Y",
        "Édition > Couper | Ctrl+X",
        "Édition > Copier | Ctrl+C",
        "Édition > Coller | Ctrl+V",
        "Édition > Tout sélectionner | Ctrl+A",
        "Agenda > Agenda | Ctrl+Shift+H",
        "Agenda > Préparer les audiences | Ctrl+Shift+A",
        "Agenda > Mes audiences | Ctrl+Shift+M",
        "Agenda > Notes | Ctrl+Shift+N",
        "Agenda > Tableau de bord | ",
        "Agenda > Paramétrage des audiences | ",
        "Agenda > Ouvrir la plateforme VORN complète | ",
        "Agenda > Recharger la page | Ctrl+R",
        "Outils > Outils du bureau | ",
        "Outils > Mes fichiers (VORN Cloud) | ",
        "Affichage > Agrandir | Ctrl+=",
        "Affichage > Réduire | Ctrl+-",
        "Affichage > Taille réelle | Ctrl+0",
        "Affichage > Plein écran | F11",
        "Fenêtre > Réduire la fenêtre | Ctrl+M",
        "Fenêtre > Agrandir la fenêtre | ",
        "Fenêtre > Fermer la fenêtre | Ctrl+W",
    };
    EXPECT_EQ(shown, expected);
}

// Two items of one label would be told apart only by their menu: "Agrandir"
// is the zoom's, never the window's.
TEST(AppMenuCheckTest, NoTwoItemsOfTheMenuBarShareALabel) {
    qt_app();
    FakeApp app;
    core::Result<fw::Menu> menu = shell::build_app_menu(app);
    ASSERT_TRUE(menu.ok());
    const std::unique_ptr<QMenuBar> bar(fw::qt::build_menu_bar(*menu, fw::qt::MenuTarget{}, nullptr));
    // The map keeps the first submenu seen for each label, so a duplicate can name both menus that
    // hold it.
    std::map<QString, QString> seen;  // label -> its submenu
    for (QAction* submenu : bar->actions()) {
        for (QAction* item : submenu->menu()->actions()) {
            if (item->isSeparator()) continue;
            // Ampersands are removed so that a mnemonic marker does not make two equal labels look
            // different.
            const QString label = QString(item->text()).remove(QLatin1Char('&'));
            // emplace leaves an existing entry in place and returns false, and at then points at
            // the earlier holder of the label.
            const auto [at, added] = seen.emplace(label, submenu->text());
            EXPECT_TRUE(added) << label.toStdString() << " in " << submenu->text().toStdString() << " and in "
                               << at->second.toStdString();
        }
    }
}

}  // namespace
}  // namespace vorn::test
