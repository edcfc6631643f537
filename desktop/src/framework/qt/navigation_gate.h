#pragma once
// What a window's page lets the web engine load: the answer of
// WebPage::acceptNavigationRequest, kept apart from the page so that it can
// be checked without a web engine.
//
// Qt hands an accepted navigation to a scheme the engine does not show
// itself (mailto:, sftp:, ...) to its own desktop opener. Such a navigation
// is never accepted, in any frame: addresses leave the program only through
// the navigation hook's own rules.

#include <functional>
#include <optional>

#include <QString>
#include <QUrl>

#include "core/url.h"

namespace vorn::fw::qt {

using NavigationHook = std::function<bool(const core::Url& target)>;

// The schemes a frame may load: http, https, about, data, blob. The top
// frame also loads the application's own scheme.
bool engine_shows(const QString& scheme, bool main_frame);

// A frame's navigation is accepted when the engine shows its scheme; the
// hook is not asked. A top-frame target that does not parse as a URL is
// refused without asking; any other is accepted when the hook allows it (a
// hook that throws refuses; without a hook, it is allowed) and the engine
// shows its scheme. The hook is asked whatever the scheme: it hands the
// addresses that leave the program to the system itself.
bool accept_navigation(const QUrl& url, bool main_frame, const NavigationHook& hook);

// The address as the framework's URL; nullopt when it does not parse.
std::optional<core::Url> parse_qurl(const QUrl& url);

}  // namespace vorn::fw::qt
