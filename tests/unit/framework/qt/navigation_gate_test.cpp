// What a window's page lets the web engine load: frames only what the
// engine shows itself, the top frame what the hook allows among that, and
// nothing that does not parse.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/qt/navigation_gate.h"

namespace vorn::test {
namespace {

using fw::qt::accept_navigation;

enum class Hook { Allows, Refuses, Throws, Absent };

struct GateCase {
    const char* url;
    bool main_frame;
    Hook hook;
    bool accepted;
    std::optional<std::string> asked;  // the address the hook received, if asked
};

TEST(NavigationGateTest, FramesLoadWhatTheEngineShowsAndTheTopFrameWhatTheHookAllowsAmongIt) {
    const std::vector<GateCase> cases = {
        // Frames: the engine's own schemes, without asking the hook.
        {"https://127.0.0.1:8443/agenda/", false, Hook::Refuses, true, std::nullopt},
        {"http://example.org/", false, Hook::Refuses, true, std::nullopt},
        {"about:srcdoc", false, Hook::Refuses, true, std::nullopt},
        {"data:text/html,<p>x</p>", false, Hook::Refuses, true, std::nullopt},
        {"blob:https://127.0.0.1/0f5b", false, Hook::Refuses, true, std::nullopt},
        // ... and nothing else, whatever the hook would say.
        {"sftp://example.org/x", false, Hook::Allows, false, std::nullopt},
        {"smb://example.org/partage", false, Hook::Allows, false, std::nullopt},
        {"ms-settings:privacy-webcam", false, Hook::Allows, false, std::nullopt},
        {"mailto:greffe@example.org", false, Hook::Allows, false, std::nullopt},
        {"tel:+33123456789", false, Hook::Allows, false, std::nullopt},
        {"file:///etc/passwd", false, Hook::Allows, false, std::nullopt},
        {"vorn://localhost/index.html", false, Hook::Allows, false, std::nullopt},
        // Top frame: the hook decides among the engine's schemes and the own one.
        {"https://127.0.0.1:8443/agenda/", true, Hook::Allows, true, "https://127.0.0.1:8443/agenda/"},
        {"https://127.0.0.1:8443/aide/", true, Hook::Refuses, false, "https://127.0.0.1:8443/aide/"},
        {"HTTPS://Example.ORG/a", true, Hook::Allows, true, "https://example.org/a"},
        {"vorn://localhost/index.html", true, Hook::Allows, true, "vorn://localhost/index.html"},
        {"https://example.org/", true, Hook::Throws, false, "https://example.org/"},
        // Other schemes are put to the hook (which hands mailto: and tel: to
        // the system itself) and never loaded, even when it allows them.
        {"mailto:greffe@example.org", true, Hook::Refuses, false, "mailto:greffe@example.org"},
        {"tel:+33123456789", true, Hook::Allows, false, "tel:+33123456789"},
        {"sftp://example.org/x", true, Hook::Allows, false, "sftp://example.org/x"},
        {"file:///etc/passwd", true, Hook::Allows, false, "file:///etc/passwd"},
        // An address the URL Standard refuses reaches no hook and loads nowhere.
        {"http://xn--a.test/agenda/", true, Hook::Allows, false, std::nullopt},
        {"sftp://[fe80::1%25eth0]/", true, Hook::Allows, false, std::nullopt},
        {"http://xn--a.test/agenda/", true, Hook::Absent, false, std::nullopt},
        // Without a hook, the scheme alone decides.
        {"https://example.org/", true, Hook::Absent, true, std::nullopt},
        {"mailto:greffe@example.org", true, Hook::Absent, false, std::nullopt},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(std::string(c.url) + (c.main_frame ? " (top frame)" : " (frame)"));
        std::optional<std::string> asked;
        fw::qt::NavigationHook hook;
        if (c.hook != Hook::Absent) {
            hook = [&asked, answer = c.hook](const core::Url& target) {
                asked = target.href();
                if (answer == Hook::Throws) throw std::runtime_error("crochet en panne");
                return answer == Hook::Allows;
            };
        }
        EXPECT_EQ(accept_navigation(QUrl(QString::fromUtf8(c.url)), c.main_frame, hook), c.accepted);
        EXPECT_EQ(asked, c.asked);
    }
}

}  // namespace
}  // namespace vorn::test
