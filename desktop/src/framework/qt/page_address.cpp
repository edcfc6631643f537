#include "framework/qt/page_address.h"

#include <string>

#include <QString>

namespace vorn::fw::qt {

namespace {

// The printable ASCII characters that Qt's strict parsing refuses in a path,
// a query and a fragment ("%" apart, which Qt reads as an escape).
bool refused_by_qt(char c) {
    switch (c) {
        case ' ': case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<QUrl> page_address(std::string_view href) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(href.size());
    for (const char c : href) {
        if (refused_by_qt(c)) {
            const auto byte = static_cast<unsigned char>(c);
            escaped += '%';
            escaped += HEX[byte >> 4];
            escaped += HEX[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    QUrl url(QString::fromStdString(escaped), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

}  // namespace vorn::fw::qt
