#pragma once
// A page address handed to Qt. The URL Standard leaves some characters
// unescaped that Qt's strict parsing refuses: `{ } | ^ \` and the backquote
// in a query or a fragment, `|` in a path. Qt itself keeps none of them
// unescaped in a QUrl, so they are handed over percent-encoded, which Qt
// keeps as given; nothing else of the address changes
// (https://url.spec.whatwg.org/#concept-url-serializer).

#include <optional>
#include <string_view>

#include <QUrl>

namespace vorn::fw::qt {

// The serialised address `href` as a valid QUrl with a scheme; nullopt when
// Qt cannot read it even so (a "%" that starts no escape, a host Qt refuses).
std::optional<QUrl> page_address(std::string_view href);

}  // namespace vorn::fw::qt
