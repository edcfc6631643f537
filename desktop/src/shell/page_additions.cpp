#include "shell/page_additions.h"

#include "context/app_context.h"
#include "context/asset_table.h"
#include "core/json_writer.h"
#include "shell/navigation.h"

namespace vorn::shell {

namespace {

std::string build_script() {
    std::string script = "window.VORNDesktopShell=Object.freeze({version:";
    core::append_json_string(script, context::SHELL_VERSION);
    script += ",os:";
    core::append_json_string(script, "windows");
    script += ",settingsRoute:";
    core::append_json_string(script, SETTINGS_ROUTE);
    script += "});\n";
    // The toolbar is byte for byte the embedded /platform-toolbar.js; the
    // asset table is made from the same src/ folder at build time.
    script += context::embedded_assets().bytes("/platform-toolbar.js").value_or(std::string());
    return script;
}

}  // namespace

std::string page_additions_script() {
    static const std::string script = build_script();
    return script;
}

}  // namespace vorn::shell
