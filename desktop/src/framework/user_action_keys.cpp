/*
 * A key press counts as a user action unless its key value is listed in NON_ACTION_KEYS.
 */
#include "framework/user_action_keys.h"

#include <algorithm>

namespace vorn::fw {

bool is_action_key(std::string_view key) {
    return std::find(NON_ACTION_KEYS.begin(), NON_ACTION_KEYS.end(), key) == NON_ACTION_KEYS.end();
}

}  // namespace vorn::fw
