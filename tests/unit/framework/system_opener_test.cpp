// The command lines of the Windows system opener.

#include <gtest/gtest.h>

#include <string>

#include "framework/system_opener.h"

namespace vorn::fw {
namespace {

// Each address follows "url.dll,FileProtocolHandler" unchanged, with percent escapes, query and
// fragment kept as they are. An address that holds a space is wrapped in quotation marks, and any
// quotation mark inside it gets a backslash, as the fourth case shows.
TEST(SystemOpener, AddressesGoToTheUrlHandlerOfRundll32) {
    struct Case {
        const char* name;
        const char* address;
        const char* command_line;
    };
    const Case cases[] = {
        {"a web address", "https://example.org/a%20b?q=1#f",
         "rundll32 url.dll,FileProtocolHandler https://example.org/a%20b?q=1#f"},
        {"a mail address", "mailto:a@example.org?subject=Bonjour",
         "rundll32 url.dll,FileProtocolHandler mailto:a@example.org?subject=Bonjour"},
        {"spaces quote the address", "tel:+33 1 23", "rundll32 url.dll,FileProtocolHandler \"tel:+33 1 23\""},
        {"a quotation mark is escaped", "mailto:\"a b\"@example.org",
         "rundll32 url.dll,FileProtocolHandler \"mailto:\\\"a b\\\"@example.org\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(url_handler_command_line(c.address), c.command_line);
    }
}

TEST(SystemOpener, TheMicrophoneSettingsGoToExplorer) {
    // The page constant must give the ms-settings address for microphone privacy, passed to
    // explorer as its only argument.
    EXPECT_EQ(settings_page_command_line(MICROPHONE_SETTINGS_PAGE), "explorer ms-settings:privacy-microphone");
}

}  // namespace
}  // namespace vorn::fw
