#pragma once
// Document titles of platform windows turned into desktop behaviour: the
// unread count as the window's badge, attention requests and notifications
// while the window does not have the focus, and the window's own title.

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/app.h"
#include "framework/window.h"

namespace vorn::shell {

inline constexpr std::string_view CALL_NOTIFICATION_TITLE = "VORN — Appel entrant";
inline constexpr std::string_view UNNAMED_CALLER = "Un rappel VORN vous attend.";
inline constexpr std::string_view UNREAD_NOTIFICATION_TITLE = "VORN";

std::string call_notification_body(std::string_view caller);
// `increase` is count minus the previous count, which may exceed the signed
// range (from a negative previous count).
std::string unread_notification_body(std::uint64_t increase, std::int64_t count);
// The page's title, trimmed, " — " and the product name; the name alone for
// a blank title.
std::string platform_window_title(std::string_view page_title);

// The title hook of every platform window. Badge, attention, notification
// and title are best effort: a failure is dropped and the next step runs; a
// failed focus question counts as a focused window.
void handle_title_changed(fw::App& app, fw::Window& window, const std::string& title);

// Shows a desktop notification; a failure is dropped.
void notify(fw::App& app, const std::string& title, const std::string& body);

}  // namespace vorn::shell
