/*
 * Checks that the application icon is a 256-pixel PNG in 8-bit RGBA by reading its signature and
 * IHDR header, and makes each requested size. At 256 pixels it returns the original bytes; for
 * other sizes it returns a smoothly scaled re-encoding of the decoded image. icon_png checks every
 * result again with is_rgba8_png, so an encoding in any other pixel format yields an empty array.
 */
#include "icon_images.h"

#include <cstdint>
#include <cstdio>

#include <QBuffer>
#include <QFile>
#include <QString>

namespace vorn::tools {

// PNG signature and IHDR: bit depth 8, colour type 6 (RGBA) is a 32-bit image.
bool is_rgba8_png(const QByteArray& png, int size) {
    static const char SIGNATURE[] = "\x89PNG\r\n\x1a\n";
    // The 33 bytes are the 8-byte signature, the IHDR length and type at 8 to 15, and its 13 data
    // bytes plus CRC. Width and height are big-endian at 16 and 20, bit depth is at 24 and colour
    // type at 25.
    if (png.size() < 33 || !png.startsWith(QByteArray(SIGNATURE, 8)) || png.mid(12, 4) != "IHDR") return false;
    auto be32 = [&png](int at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 3]));
    };
    const auto expected = static_cast<std::uint32_t>(size);
    return be32(16) == expected && be32(20) == expected && png[24] == 8 && png[25] == 6;
}

// Area-averaged scaling on premultiplied pixels, so that transparent pixels
// lend no colour to the edges; saved as 8-bit RGBA.
QByteArray scaled_png(const QImage& source, int size) {
    const QImage scaled = source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "PNG")) return {};
    return png;
}

std::optional<AppIcon> read_app_icon(const char* path, const char* tool) {
    QFile input(QString::fromLocal8Bit(path));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, path);
        return std::nullopt;
    }
    AppIcon icon{input.readAll(), QImage()};
    // Both checks are needed: the header check alone does not prove that the data decodes, and
    // loadFromData alone would accept other sizes or formats.
    if (!is_rgba8_png(icon.png, LARGEST_ICON) || !icon.image.loadFromData(icon.png, "PNG")) {
        std::fprintf(stderr, "%s: %s must be a %dx%d PNG image in 8-bit RGBA\n", tool, path, LARGEST_ICON,
                     LARGEST_ICON);
        return std::nullopt;
    }
    return icon;
}

QByteArray icon_png(const AppIcon& icon, int size) {
    const QByteArray png = size == LARGEST_ICON ? icon.png : scaled_png(icon.image, size);
    return is_rgba8_png(png, size) ? png : QByteArray();
}

}  // namespace vorn::tools
