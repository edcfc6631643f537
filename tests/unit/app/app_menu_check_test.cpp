// The application menu as the Qt backend receives it at start-up.

#include <gtest/gtest.h>

#include "framework/qt/menu_bar.h"
#include "framework/qt/qt_test_app.h"
#include "shell/app_menu.h"
#include "support/fake_framework.h"

namespace vorn::test {
namespace {

TEST(AppMenuCheckTest, TheBackendAcceptsTheWholeApplicationMenu) {
    qt_app();
    FakeApp app;
    core::Result<fw::Menu> menu = shell::build_app_menu(app);
    ASSERT_TRUE(menu.ok());
    const core::Status checked = fw::qt::check_menu(*menu);
    EXPECT_TRUE(checked.ok()) << checked.error();
}

}  // namespace
}  // namespace vorn::test
