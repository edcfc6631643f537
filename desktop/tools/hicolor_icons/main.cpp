// Build-time generator of the installed icons:
//   hicolor_icons_gen <app-icon.png> <icon name> <output folder>
// writes <output folder>/<N>x<N>/apps/<icon name>.png for N = 32, 128 and
// 256, the layout of share/icons/hicolor. The 256 px image is the
// application icon itself, byte for byte (the same file that the program
// puts in the user's hicolor folder); the others are scaled down from it.

#include <array>
#include <cstdio>
#include <optional>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include "icon_images.h"

namespace {

constexpr std::array<int, 3> SIZES{32, 128, 256};

bool write_file(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // Written beside and renamed into place: an interrupted run leaves no half file.
    QSaveFile output(path);
    return output.open(QIODevice::WriteOnly) && output.write(bytes) == bytes.size() && output.commit();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <app-icon.png> <icon name> <output folder>\n", argv[0]);
        return 2;
    }
    const std::optional<vorn::tools::AppIcon> icon = vorn::tools::read_app_icon(argv[1], "hicolor icons");
    if (!icon) return 1;
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    for (int size : SIZES) {
        const QByteArray png = vorn::tools::icon_png(*icon, size);
        if (png.isEmpty()) {
            std::fprintf(stderr, "hicolor icons: the %d-pixel image cannot be made\n", size);
            return 1;
        }
        const QString path = QStringLiteral("%1/%2x%2/apps/%3.png").arg(folder).arg(size).arg(name);
        if (!write_file(path, png)) {
            std::fprintf(stderr, "hicolor icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
