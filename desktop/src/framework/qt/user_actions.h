#pragma once
// A page's user actions, as the hand-overs of its navigations need them (the
// system opener, another window brought forward): at most one per action.
//
// The page tells them from a script world of the program's own, which the
// page's scripts cannot reach: a document-creation script counts the
// engine's own (trusted) presses of a pointer or a key in the top frame, and
// the engine says whether the page's user activation is still current. The
// page's answer comes after the navigation was refused, so a hand-over runs
// later, when that answer allows it.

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

// The document-creation script of the top frame in USER_ACTIONS_WORLD.
QString user_actions_script();

// One answer of a document: its own random name, the user's actions counted
// since it was created, and whether its user activation is current (the
// engine's transient activation, a few seconds after an action).
struct UserActionReport {
    std::string document;
    std::uint64_t actions = 0;
    bool active = false;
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
