#pragma once
// A page's user actions, as the hand-overs of its navigations need them (the
// system opener, another window brought forward): at most one per action.
//
// The page tells them from a script world of the program's own, which the
// page's scripts cannot reach: a document-creation script counts the
// engine's own (trusted) presses of a pointer or a key in the top frame, and
// tells whether the last one is still current. The page's answer comes after
// the navigation was refused, so a hand-over runs later, when that answer
// allows it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QString>
#include <QVariant>

class QWebEnginePage;

namespace vorn::fw::qt {

// The script world of these scripts: neither the page's nor the page API's.
inline constexpr quint32 USER_ACTIONS_WORLD = 1;  // QWebEngineScript::ApplicationWorld

// How long an action stays current, in milliseconds: the lifespan of the
// engine's transient user activation (Chromium: 5 s). The engine's own flag
// cannot serve: it is already spent when a navigation leaves the page.
inline constexpr int USER_ACTION_LIFESPAN_MS = 5000;

// The document-creation script of the top frame in USER_ACTIONS_WORLD.
QString user_actions_script();

// One answer of a document: its own random name, the user's actions counted
// since it was created, and whether the last one is still current.
struct UserActionReport {
    std::string document;
    std::uint64_t actions = 0;
    bool current = false;
};

// The answer to the question of user_actions_script, or nothing when it is
// not one (a document without the script, a page that went away).
std::optional<UserActionReport> read_user_action_report(const QVariant& answer);

// The actions of one window's page already used by a hand-over.
class UserActions {
public:
    // Whether a hand-over may run on this report, and if so, uses the
    // actions it counts: a later hand-over needs a later action.
    bool take(const UserActionReport& report);

    // Asks `page` (GUI thread) and runs `hand_over` when its answer allows.
    void once(QWebEnginePage& page, std::function<void()> hand_over);

private:
    std::string document_;
    std::uint64_t used_ = 0;
};

}  // namespace vorn::fw::qt
