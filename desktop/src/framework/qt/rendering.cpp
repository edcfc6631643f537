#include "framework/qt/rendering.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "core/utf8_path.h"

namespace vorn::fw::qt {

namespace {

// Whether the engine's flags turn its GPU off. The engine splits them at
// spaces and reads switches as "--name", "-name" or either with "=value",
// until a lone "--".
bool gpu_disabled_by(std::string_view flags) {
    std::size_t pos = 0;
    while (pos < flags.size()) {
        const std::size_t end = std::min(flags.find(' ', pos), flags.size());
        std::string_view token = flags.substr(pos, end - pos);
        pos = end + 1;
        if (token == "--") return false;
        if (token.size() < 2 || token.front() != '-') continue;
        token.remove_prefix(token.rfind("--", 0) == 0 ? 2 : 1);
        if (token.substr(0, token.find('=')) == "disable-gpu") return true;
    }
    return false;
}

bool usable(const std::filesystem::path& device) { return ::access(device.c_str(), R_OK | W_OK) == 0; }

// A device node of a GPU that the user may open: a DRM card or render node,
// or NVIDIA's control device. Without one, OpenGL can only be Mesa's
// software renderer.
bool gpu_device_present() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = core::path_to_utf8(entry.path().filename());
        if ((name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) && usable(entry.path())) return true;
    }
    return usable("/dev/nvidiactl");
}

}  // namespace

Rendering choose_rendering(const RenderingInputs& inputs) {
    if (gpu_disabled_by(inputs.chromium_flags) || !inputs.gpu_device) return Rendering::Software;
    return Rendering::OpenGl;
}

Rendering set_up_rendering() {
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const Rendering rendering =
        choose_rendering({flags == nullptr ? std::string_view() : std::string_view(flags), gpu_device_present()});
    if (rendering == Rendering::Software) {
        // The engine sees the software scene graph and keeps its GPU off.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ::setenv("QT_XCB_GL_INTEGRATION", "none", 0);
    } else {
        // The engine's compositor shares its OpenGL contexts with Qt's.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    return rendering;
}

}  // namespace vorn::fw::qt
