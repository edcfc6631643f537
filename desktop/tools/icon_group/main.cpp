// Build-time generator of the executable's icon group:
//   icon_group_gen <app-icon.png> <output .ico>
// Seven PNG-coded 32-bit images of 16, 24, 32, 48, 64, 128 and 256 pixels
// square. The largest is the application icon itself, byte for byte; the
// others are scaled down from it.

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <QByteArray>
#include <QSaveFile>

#include "icon_images.h"

namespace {

constexpr std::array<int, 7> SIZES{16, 24, 32, 48, 64, 128, 256};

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
    const std::optional<vorn::tools::AppIcon> icon = vorn::tools::read_app_icon(argv[1], "icon group");
    if (!icon) return 1;

    std::array<QByteArray, SIZES.size()> images;
    for (std::size_t i = 0; i < SIZES.size(); ++i) {
        images[i] = vorn::tools::icon_png(*icon, SIZES[i]);
        if (images[i].isEmpty()) {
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
