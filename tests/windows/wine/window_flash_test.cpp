// A window's attention request on a window of this program. Wine makes
// windows only with a display: this suite runs under Xvfb
// (windows.wine.window), the rest of the program without one.
//
// Wine's FlashWindowEx takes the request only with the structure's size and
// a window of this program, then redraws the window's caption through
// WM_NCACTIVATE: active while it flashes; on the stop, as the window's own
// state is (inactive here).

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <utility>
#include <vector>

#include "framework/window_flash.h"

namespace vorn::fw {
namespace {

// A top-level window shown without being activated, with the caption states
// that WM_NCACTIVATE asked for.
class TestWindow {
public:
    TestWindow() {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = CLASS_NAME;
        RegisterClassW(&window_class);
        handle_ = CreateWindowExW(0, CLASS_NAME, L"Vorn Agenda", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                  window_class.hInstance, nullptr);
        if (handle_ == nullptr) return;
        SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(handle_, SW_SHOWNOACTIVATE);
    }
    ~TestWindow() {
        if (handle_ != nullptr) DestroyWindow(handle_);
        UnregisterClassW(CLASS_NAME, GetModuleHandleW(nullptr));
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return handle_; }
    std::vector<bool> take_caption_states() { return std::exchange(caption_states_, {}); }

private:
    static constexpr const wchar_t* CLASS_NAME = L"VornFlashTest";

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && message == WM_NCACTIVATE) self->caption_states_.push_back(wparam != FALSE);
        return DefWindowProcW(window, message, wparam, lparam);
    }

    HWND handle_ = nullptr;
    std::vector<bool> caption_states_;
};

TEST(WindowFlashOnADisplay, EachRequestReachesTheWindow) {
    TestWindow window;
    ASSERT_NE(window.handle(), nullptr) << "no window: the suite needs a display";
    ASSERT_NE(GetForegroundWindow(), window.handle());
    (void)window.take_caption_states();

    // In this order: each flash starts from an inactive caption.
    struct Case {
        const char* name;
        std::optional<AttentionKind> kind;
        bool caption_active;
    };
    const Case cases[] = {
        {"critical", AttentionKind::Critical, true},
        {"stop", std::nullopt, false},
        {"informational", AttentionKind::Informational, true},
        {"stop again", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(ERROR_SUCCESS);
        flash_window(window.handle(), c.kind);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(window.take_caption_states(), std::vector<bool>{c.caption_active});
    }
}

}  // namespace
}  // namespace vorn::fw
