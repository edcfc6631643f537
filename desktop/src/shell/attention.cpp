/*
 * Turns a platform window's document title into desktop behaviour. handle_title_changed parses the
 * title, swaps the parsed unread count and call marker into the shared Attention state, sets the
 * badge, raises attention and a notification only when the window is unfocused, and finally sets
 * the window title. The body and title builders are kept separate from the handler.
 */
#include "shell/attention.h"

#include <memory>

#include "context/app_context.h"
#include "core/text.h"
#include "shell/attention_state.h"
#include "shell/page_title.h"

namespace vorn::shell {

namespace {

constexpr std::string_view CALL_INVITATION = "\nOuvrez VORN pour rejoindre ou refuser.";

}  // namespace

std::string call_notification_body(std::string_view caller) {
    // An empty caller gives UNNAMED_CALLER; the invitation always follows on a new line.
    std::string body(caller.empty() ? UNNAMED_CALLER : caller);
    body += CALL_INVITATION;
    return body;
}

// An increase of 2 with 5 unread gives "2 nouvel(s) élément(s) : notifications VORN (5 non lu(s)
// au total).".
std::string unread_notification_body(std::uint64_t increase, std::int64_t count) {
    return std::to_string(increase) + " nouvel(s) élément(s) : notifications VORN (" + std::to_string(count) +
           " non lu(s) au total).";
}

std::string platform_window_title(std::string_view page_title) {
    const std::string_view trimmed = core::trim_white_space(page_title);
    // A title of only white space gives the product name alone.
    if (trimmed.empty()) return std::string(context::PRODUCT_NAME);
    return std::string(trimmed) + " — " + std::string(context::PRODUCT_NAME);
}

void handle_title_changed(fw::App& app, fw::Window& window, const std::string& title) {
    // Made valid UTF-8 once; the same text is both parsed and shown as the window title.
    const std::string text = core::to_valid_utf8(title);
    const PageTitle page = read_page_title(text);

    // Registered before any window exists; both exchanges give the values of
    // the title handled before this one, from whichever platform window.
    std::int64_t previous_count = 0;
    bool previous_call = false;
    if (const std::shared_ptr<Attention> attention = app.state<Attention>()) {
        // Each exchange stores the new value and answers the old one in one step, so concurrent
        // titles each compare against a distinct predecessor.
        previous_count = attention->unread.exchange(page.unread);
        previous_call = attention->in_call.exchange(page.in_call);
    }

    (void)window.set_badge(page.unread >= 1 ? std::optional<std::int64_t>(page.unread) : std::nullopt);

    const core::Result<bool> focused = window.is_focused();
    // Only an explicit false counts; a failed focus query skips attention and notification.
    if (focused && !*focused) {
        // A call that has just begun takes precedence over an unread increase, and a call still in
        // progress does not notify again.
        if (!previous_call && page.in_call) {
            (void)window.request_attention(fw::AttentionKind::Critical);
            notify(app, std::string(CALL_NOTIFICATION_TITLE), call_notification_body(page.caller));
        } else if (page.unread > previous_count) {
            (void)window.request_attention(fw::AttentionKind::Informational);
            // The difference of two signed 64-bit values can exceed their
            // range; as unsigned numbers it is exact, since it is positive.
            const std::uint64_t increase =
                static_cast<std::uint64_t>(page.unread) - static_cast<std::uint64_t>(previous_count);
            // With a previous count of 4 and 7 now unread, the increase is 3.
            notify(app, std::string(UNREAD_NOTIFICATION_TITLE), unread_notification_body(increase, page.unread));
        }
    }

    (void)window.set_title(platform_window_title(text));
}

void notify(fw::App& app, const std::string& title, const std::string& body) { (void)app.notify(title, body); }

}  // namespace vorn::shell
