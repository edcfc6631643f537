// Which key presses are an action of the user: any key's but Escape's and a
// modifier key's pressed alone, by the key value of the page's events.

#include <gtest/gtest.h>

#include "framework/user_action_keys.h"

namespace vorn::fw {
namespace {

TEST(UserActionKeysTest, EveryKeyButEscapeAndTheModifiersIsAnAction) {
    struct Case {
        const char* key;
        bool action;
    };
    const Case cases[] = {
        {"Escape", false},
        {"Control", false},
        {"Shift", false},
        {"Alt", false},
        {"AltGraph", false},
        {"Meta", false},
        {"Super", false},
        {"Hyper", false},
        {"CapsLock", false},
        {"NumLock", false},
        {"Fn", false},
        {"FnLock", false},
        {"ScrollLock", false},
        {"Symbol", false},
        {"SymbolLock", false},
        {"a", true},
        {"A", true},
        {"Enter", true},
        {" ", true},
        {"Tab", true},
        {"=", true},
        {"0", true},
        {"F11", true},
        {"Backspace", true},
        {"ArrowDown", true},
        {"Dead", true},
        {"Unidentified", true},
        {"escape", true},  // key values are compared exactly
        {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(is_action_key(c.key), c.action);
    }
}

}  // namespace
}  // namespace vorn::fw
