#pragma once
// The script every page of a platform window receives in its top frame,
// before the page's own scripts: the frozen description object
// `VORNDesktopShell` followed by the toolbar script, byte for byte the
// embedded asset /platform-toolbar.js.

#include <string>

namespace vorn::shell {

std::string page_additions_script();

}  // namespace vorn::shell
