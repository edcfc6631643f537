// Page addresses handed to Qt: what the URL Standard leaves unescaped and
// Qt's strict parsing refuses arrives percent-encoded, and nothing else of
// the address changes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/url.h"
#include "framework/qt/page_address.h"

namespace vorn::test {
namespace {

using fw::qt::page_address;

struct AddressCase {
    const char* href;                 // as the URL Standard serialises it
    std::optional<std::string> qt;    // what Qt holds, fully encoded; nullopt: refused
};

TEST(PageAddressTest, QtReadsTheSerialisedAddressWithWhatItRefusesPercentEncoded) {
    const std::vector<AddressCase> cases = {
        // A page of a program link whose query holds braces.
        {"https://127.0.0.1:8443/agenda/notes/?q={x}&vorn_app=agenda",
         "https://127.0.0.1:8443/agenda/notes/?q=%7Bx%7D&vorn_app=agenda"},
        // `|` in a path; `{ } | ^ \ `` in a query and in a fragment.
        {"https://127.0.0.1:8443/agenda/a|b/?q={x}|y", "https://127.0.0.1:8443/agenda/a%7Cb/?q=%7Bx%7D%7Cy"},
        {"https://h.test/p?a=^\\`", "https://h.test/p?a=%5E%5C%60"},
        {"https://h.test/p#{|}^`", "https://h.test/p#%7B%7C%7D%5E%60"},
        {"vorn://localhost/index.html?v={1}", "vorn://localhost/index.html?v=%7B1%7D"},
        // What Qt already reads stays exactly as it is.
        {"https://127.0.0.1:8443/agenda/?vorn_app=agenda", "https://127.0.0.1:8443/agenda/?vorn_app=agenda"},
        {"https://h.test/p?a=%7B%7C%7D&b=[c]&d='e'", "https://h.test/p?a=%7B%7C%7D&b=[c]&d='e'"},
        {"https://h.test/a[b]/c;d=e!$()*+,@:~", "https://h.test/a[b]/c;d=e!$()*+,@:~"},
        {"https://h.test/%C3%A9t%C3%A9?%F0%9F%93%9E#x", "https://h.test/%C3%A9t%C3%A9?%F0%9F%93%9E#x"},
        {"https://[::1]:8443/", "https://[::1]:8443/"},
        {"about:blank", "about:blank"},
        // Qt cannot hold a "%" that starts no escape, nor an address without a scheme.
        {"https://h.test/p?q=100%", std::nullopt},
        {"https://h.test/p?q=%zz", std::nullopt},
        {"/agenda/", std::nullopt},
        {"", std::nullopt},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.href);
        const std::optional<QUrl> url = page_address(c.href);
        ASSERT_EQ(url.has_value(), c.qt.has_value());
        if (url) {
            EXPECT_EQ(url->toString(QUrl::FullyEncoded).toStdString(), *c.qt);
        }
    }
}

TEST(PageAddressTest, TheShellsAddressWithCharactersQtRefusesReachesQt) {
    // The page of the link vorn-agenda://open?path=%2Fagenda%2Fnotes%2F%3Fq%3D%7Bx%7D.
    const std::optional<core::Url> base = core::Url::parse("https://127.0.0.1:8443/");
    ASSERT_TRUE(base);
    const std::optional<core::Url> target = core::Url::parse("/agenda/notes/?q={x}|^", &*base);
    ASSERT_TRUE(target);
    const std::optional<QUrl> url = page_address(target->href());
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path().toStdString(), "/agenda/notes/");
    EXPECT_EQ(url->query(QUrl::FullyDecoded).toStdString(), "q={x}|^");
}

}  // namespace
}  // namespace vorn::test
