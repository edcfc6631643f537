#pragma once
// A window's user actions, as its hand-overs need them (an address given to
// the system opener, another window brought forward): one count for the
// window, shared by every path that hands over (its navigations, its
// requests for a new window), at most one hand-over per action and none
// without one.
//
// The page tells them from a script world of the program's own, which the
// page's scripts cannot reach: a document-creation script counts the
// engine's own (trusted) presses of a pointer or a key (not Escape, nor a
// modifier key pressed alone: user_action_keys.h), a key once until it is
// released, in the top frame and in the frames that share its origin,
// and tells how long ago the last one was. The page's answer comes after
// the hook has answered, so a hand-over runs later, when that answer allows
// it.
//
// A navigation that the page starts while it holds a current action not yet
// used carries that action into the document it loads, for the rest of the
// action's lifespan: that document (an exit page of the server, say) may
// make the one hand-over. The program's own navigations carry none.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "framework/window.h"

namespace vorn::fw::qt {

// The script world of these scripts: neither the page's nor the page API's.
inline constexpr quint32 USER_ACTIONS_WORLD = 1;  // QWebEngineScript::ApplicationWorld

// How long an action stays current, in milliseconds: the lifespan of the
// engine's transient user activation (Chromium: 5 s). The engine's own flag
// cannot serve: it is already spent when a navigation leaves the page.
inline constexpr double USER_ACTION_LIFESPAN_MS = 5000;

// The document-creation script, for every frame, in USER_ACTIONS_WORLD.
QWebEngineScript user_actions_script();

// One answer of a document: its own random name, the user's actions counted
// since it was created, and how long ago the last one was, in milliseconds
// (none before the first).
struct UserActionReport {
    std::string document;
    std::uint64_t actions = 0;
    std::optional<double> age_ms;
};

// The answer to the question of user_actions_script, or nothing when it is
// not one (a document without the script, a page that went away).
std::optional<UserActionReport> read_user_action_report(const QVariant& answer);

// Who started a top-frame navigation, as the engine reports it.
enum class NavigationStart {
    Page,     // the page: a link, a script, a form, a frame's link to the top
    Program,  // the program (its first page, a menu page, a program link), a reload, a move in history
    // A redirect: the server's, of the navigation under way, or the
    // document's own (location.replace, a refresh), which the engine reports
    // alike. It goes on with the last navigation's start; during the
    // program's, the document that it leaves cannot hand over by one.
    Redirect,
};

NavigationStart navigation_start(QWebEnginePage::NavigationType type);

class UserActions {
public:
    using Clock = std::chrono::steady_clock;

    // What a hand-over of a navigation, or of a page's request for a new
    // window (NavigationStart::Page), goes through on `page` (GUI thread):
    // the program's navigations, and the redirects of theirs, hand over
    // nothing.
    OncePerUserAction hand_overs(QWebEnginePage& page, NavigationStart start);

    // A top-frame navigation was allowed to load in place: a page's own
    // carries the current document's unused action into the next one; the
    // program's carries none.
    void loads(QWebEnginePage& page, NavigationStart start);

    // The rules, without a page.
    // Whether a navigation so started may hand over at all.
    static bool may_hand_over(NavigationStart start) { return start != NavigationStart::Program; }
    // A navigation so started loads in place: its number, for the answer of
    // the document it leaves (none for a redirect, which goes on with the
    // last navigation).
    std::optional<std::uint64_t> loading(NavigationStart start);
    // The answer of the document that navigation number `navigation` leaves.
    void left(const UserActionReport& report, std::uint64_t navigation, Clock::time_point now);
    // Whether a hand-over of a navigation so started may run on this
    // report, and if so, uses the action it runs on: the document's own
    // latest action, else the one carried into it.
    bool take(const UserActionReport& report, NavigationStart start, Clock::time_point now);

private:
    struct Carried {
        std::string from;  // the document where the user acted
        Clock::time_point until;
    };

    void ask(QWebEnginePage& page, std::function<void(const UserActionReport&)> answer);
    bool unused_action(const UserActionReport& report) const;

    std::string document_;
    std::uint64_t used_ = 0;
    std::uint64_t navigation_ = 0;
    NavigationStart last_ = NavigationStart::Program;  // who started the last navigation
    std::optional<std::string> left_;  // the document that the program's last navigation leaves
    std::optional<Carried> carried_;
};

}  // namespace vorn::fw::qt
