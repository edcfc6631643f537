#pragma once
// The application icon's smaller images, made at build time from the 256 px
// picture: shared by the executable's icon group and the installed icons.

#include <optional>

#include <QByteArray>
#include <QImage>

namespace vorn::tools {

// The size of the application icon itself.
inline constexpr int LARGEST_ICON = 256;

// Whether `png` is a PNG image of size × size pixels in 8-bit RGBA.
bool is_rgba8_png(const QByteArray& png, int size);

// `source` scaled to size × size and saved as 8-bit RGBA PNG; empty when it
// cannot be saved.
QByteArray scaled_png(const QImage& source, int size);

// The application icon as read: its file's bytes and its decoded image.
struct AppIcon {
    QByteArray png;
    QImage image;
};

// Reads the 256 px picture at `path`; on failure prints why, after `tool`,
// and answers nothing.
std::optional<AppIcon> read_app_icon(const char* path, const char* tool);

// The icon's size × size image: the picture itself, byte for byte, at its own
// size, else scaled down from it. Empty when it cannot be made.
QByteArray icon_png(const AppIcon& icon, int size);

}  // namespace vorn::tools
