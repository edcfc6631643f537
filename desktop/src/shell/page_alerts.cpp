/*
 * Builds a guarded JavaScript call to one method of the page's VORNAlerts object and evaluates it
 * in a window.
 */
#include "shell/page_alerts.h"

#include "core/json_writer.h"

namespace vorn::shell {

namespace {

std::string_view method_name(AlertKind kind) {
    switch (kind) {
        case AlertKind::Info: return "info";
        case AlertKind::Success: return "success";
        case AlertKind::Error: return "error";
    }
    // Reached only for a value outside the three enumerators, which falls back to info.
    return "info";
}

}  // namespace

std::string alert_script(AlertKind kind, std::string_view message) {
    const std::string_view method = method_name(kind);
    // The typeof test keeps a page lacking this method from throwing.
    std::string script = "window.VORNAlerts&&typeof VORNAlerts.";
    script += method;
    script += "==='function'&&VORNAlerts.";
    script += method;
    script += '(';
    core::append_json_string(script, message);
    script += ");";
    return script;
}

void alert(fw::Window& window, AlertKind kind, std::string_view message) {
    (void)window.eval(alert_script(kind, message));
}

}  // namespace vorn::shell
