#pragma once
// How Qt's own layers draw, chosen before the QApplication exists.
//
// When the web engine renders without a GPU, OpenGL in Qt's layers buys
// nothing and costs the start: the shared context lands on Mesa's software
// renderer, which loads and initialises LLVM, and Qt Quick compiles its
// shaders, all on the GUI thread, which is also the engine's browser thread.
// Qt Quick then draws in software and xcb gets no GL integration. Where a GPU
// is used, Qt keeps its OpenGL path with the contexts the engine shares.

#include <string_view>

namespace vorn::fw::qt {

enum class Rendering { OpenGl, Software };

struct RenderingInputs {
    std::string_view chromium_flags;  // QTWEBENGINE_CHROMIUM_FLAGS
    bool gpu_device = false;          // a GPU device node the user may open
};

// Software when the engine is told not to use the GPU (`--disable-gpu`
// among its flags) or the machine has no GPU to use; OpenGL otherwise.
Rendering choose_rendering(const RenderingInputs& inputs);

// Decides from the environment and the device nodes and sets Qt up
// accordingly; a QT_XCB_GL_INTEGRATION of the user's is left as it is.
Rendering set_up_rendering();

}  // namespace vorn::fw::qt
