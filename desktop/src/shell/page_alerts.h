#pragma once
// Notices to a platform page through its optional `VORNAlerts` object, whose
// methods info, success and error each take one text. The shell never
// defines that object: a page without it shows nothing.

#include <string>
#include <string_view>

#include "framework/window.h"

namespace vorn::shell {

enum class AlertKind { Info, Success, Error };

// The script that calls VORNAlerts.<kind>(message) when the page has that
// function, the message written as a JSON string literal.
std::string alert_script(AlertKind kind, std::string_view message);

// Evaluates the script in the window's page without waiting; a failure is
// dropped.
void alert(fw::Window& window, AlertKind kind, std::string_view message);

}  // namespace vorn::shell
