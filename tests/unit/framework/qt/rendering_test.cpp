// Which way Qt's own layers draw: software whenever the web engine renders
// without a GPU, OpenGL otherwise.

#include <gtest/gtest.h>

#include "framework/qt/rendering.h"

namespace vorn::test {
namespace {

using fw::qt::Rendering;

TEST(RenderingTest, SoftwareExactlyWhenTheEngineHasNoGpu) {
    struct Case {
        const char* flags;
        bool gpu_device;
        Rendering expected;
    };
    const Case cases[] = {
        {"", true, Rendering::OpenGl},
        {"", false, Rendering::Software},
        {"--no-sandbox", false, Rendering::Software},
        {"--disable-gpu", true, Rendering::Software},
        {"--disable-gpu --no-sandbox", true, Rendering::Software},
        {"--no-sandbox --disable-gpu", true, Rendering::Software},
        {"  --no-sandbox   --disable-gpu  ", true, Rendering::Software},
        {"-disable-gpu", true, Rendering::Software},
        {"--disable-gpu=1", true, Rendering::Software},
        {"--enable-features=A,B --disable-gpu", true, Rendering::Software},
        // Other switches only look alike.
        {"--disable-gpu-compositing", true, Rendering::OpenGl},
        {"--disable-gpu-rasterization --no-sandbox", true, Rendering::OpenGl},
        {"--disable-gpu\t--no-sandbox", true, Rendering::OpenGl},
        {"disable-gpu", true, Rendering::OpenGl},
        {"---disable-gpu", true, Rendering::OpenGl},
        // After a lone "--" the engine reads arguments, not switches.
        {"-- --disable-gpu", true, Rendering::OpenGl},
        {"--no-sandbox -- --disable-gpu", true, Rendering::OpenGl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flags \"") + c.flags + "\", GPU device " + (c.gpu_device ? "present" : "absent"));
        EXPECT_EQ(fw::qt::choose_rendering({c.flags, c.gpu_device}), c.expected);
    }
}

}  // namespace
}  // namespace vorn::test
