/*
 * Decides whether a navigation loads. A subframe is judged by its scheme alone, while the top
 * frame needs a parsable address, the hook's consent and a scheme the engine shows.
 */
#include "framework/qt/navigation_gate.h"

#include <array>

#include "framework/qt/own_scheme.h"

namespace vorn::fw::qt {

namespace {

constexpr std::array<const char*, 5> FRAME_SCHEMES{"http", "https", "about", "data", "blob"};

}  // namespace

bool engine_shows(const QString& scheme, bool main_frame) {
    for (const char* shown : FRAME_SCHEMES) {
        if (scheme == QLatin1String(shown)) return true;
    }
    // The application's own scheme counts only for the top frame, so a subframe never loads it.
    return main_frame && scheme == QLatin1String(OWN_SCHEME);
}

std::optional<core::Url> parse_qurl(const QUrl& url) {
    if (!url.isValid()) return std::nullopt;
    return core::Url::parse(url.toString(QUrl::FullyEncoded).toStdString());
}

bool accept_navigation(const QUrl& url, bool main_frame, const NavigationHook& hook) {
    const bool shown = engine_shows(url.scheme(), main_frame);
    if (!main_frame) return shown;
    // No rule applies to an address the shell cannot read: it is refused.
    const std::optional<core::Url> target = parse_qurl(url);
    if (!target) return false;
    if (!hook) return shown;
    bool allowed = false;
    try {
        // The hook is asked even for schemes the engine does not show; its approval alone never
        // makes such a scheme load, since shown must also hold.
        allowed = hook(*target);
    } catch (...) {
        return false;
    }
    return allowed && shown;
}

}  // namespace vorn::fw::qt
