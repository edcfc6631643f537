// Build-time generator of the executable's icon group:
//   icon_group_gen <app-icon.png> <output .ico>
// Seven PNG-coded 32-bit images of 16, 24, 32, 48, 64, 128 and 256 pixels
// square. The largest is the application icon itself, byte for byte; the
// others are scaled down from it.

#include <array>
#include <cstdint>
#include <cstdio>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSaveFile>

namespace {

constexpr std::array<int, 7> SIZES{16, 24, 32, 48, 64, 128, 256};
constexpr int LARGEST = 256;

// PNG signature and IHDR: bit depth 8, colour type 6 (RGBA) is a 32-bit image.
bool is_rgba8_png(const QByteArray& png, int size) {
    static const char SIGNATURE[] = "\x89PNG\r\n\x1a\n";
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

void put16(QByteArray& out, std::uint16_t value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

void put32(QByteArray& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

// The ICO file: its header, one directory entry per image (a width or height
// of 256 is written 0), then the images.
QByteArray ico_file(const std::array<QByteArray, SIZES.size()>& images) {
    QByteArray out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, static_cast<std::uint16_t>(images.size()));
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto dimension = static_cast<char>(SIZES[i] == 256 ? 0 : SIZES[i]);
        out.append(dimension);
        out.append(dimension);
        out.append('\0');  // no palette
        out.append('\0');  // reserved
        put16(out, 1);     // planes
        put16(out, 32);    // bits per pixel
        put32(out, static_cast<std::uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const QByteArray& image : images) out.append(image);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <app-icon.png> <output.ico>\n", argv[0]);
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "icon group: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray original = input.readAll();
    if (!is_rgba8_png(original, LARGEST)) {
        std::fprintf(stderr, "icon group: %s must be a %dx%d PNG image in 8-bit RGBA\n", argv[1], LARGEST, LARGEST);
        return 1;
    }
    QImage source;
    if (!source.loadFromData(original, "PNG")) {
        std::fprintf(stderr, "icon group: %s cannot be decoded\n", argv[1]);
        return 1;
    }

    std::array<QByteArray, SIZES.size()> images;
    for (std::size_t i = 0; i < SIZES.size(); ++i) {
        images[i] = SIZES[i] == LARGEST ? original : scaled_png(source, SIZES[i]);
        if (!is_rgba8_png(images[i], SIZES[i])) {
            std::fprintf(stderr, "icon group: the %d-pixel image cannot be made\n", SIZES[i]);
            return 1;
        }
    }

    // Written beside and renamed into place: an interrupted run leaves no half file.
    QSaveFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly) || output.write(ico_file(images)) < 0 || !output.commit()) {
        std::fprintf(stderr, "icon group: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
