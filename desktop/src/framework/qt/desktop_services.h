#pragma once
// The desktop's own services on Linux: notifications and the launcher badge
// over the session bus, and the system opener.

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "framework/application.h"

namespace vorn::fw::qt {

// org.freedesktop.Notifications.Notify on the session bus, once the server's
// capabilities are known: the body goes unchanged to a server that answers
// without "body-markup", and is escaped for any other. The facility's icon
// name goes as the notification's icon, its desktop entry as the
// "desktop-entry" hint (each only when set). Nothing is waited for; call it
// on a thread with an event loop (the GUI thread).
core::Status send_notification(const NotificationFacility& facility, const std::string& title, const std::string& body);

// The count on the application's launcher entry (com.canonical.Unity.LauncherEntry,
// read by the docks and panels that show badges); nullopt removes it. Best
// effort: most desktops show nothing.
core::Status send_launcher_badge(const std::string& identifier, std::optional<std::int64_t> count);

// Starts `xdg-open ADDRESS` (found on PATH) with an argument vector, never a
// shell, detached and not waited for.
core::Status open_with_xdg_open(const std::string& address);

}  // namespace vorn::fw::qt
