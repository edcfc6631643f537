#pragma once
// A window's handle: the operations of fw::Window, each carried to the GUI
// thread. Once the window has closed, every operation answers
// "Fenêtre introuvable.".

#include <memory>
#include <string>

#include <QPointer>

#include "framework/window.h"
#include "framework/qt/window_widget.h"

namespace vorn::fw::qt {

class QtApp;

class QtWindow final : public Window {
public:
    QtWindow(std::string label, QtApp& app) : label_(std::move(label)), app_(app) {}

    std::string label() const override { return label_; }

    Status unminimize() override;
    Status show() override;
    Status hide() override;
    Status set_focus() override;
    Result<bool> is_focused() override;
    Result<bool> is_visible() override;
    Result<bool> is_maximized() override;
    Result<double> scale_factor() override;
    Result<PhysicalSize> inner_size() override;
    Status set_title(const std::string& title) override;
    Status set_zoom(double factor) override;
    Status navigate(const core::Url& url) override;
    Result<core::Url> current_url() override;
    Status eval(const std::string& script) override;
    Status request_attention(std::optional<AttentionKind> kind) override;
    Status set_badge(std::optional<std::int64_t> count) override;
    Status on_close_requested(std::function<void(CloseRequest&)> handler) override;

    // GUI thread only.
    void attach(WindowWidget* widget) { widget_ = widget; }
    void detach() { widget_ = nullptr; }
    WindowWidget* widget() const { return widget_; }

private:
    // Runs `work` with the live widget on the GUI thread.
    template <class Work>
    auto with_widget(Work work) -> decltype(work(std::declval<WindowWidget&>()));

    const std::string label_;
    QtApp& app_;
    QPointer<WindowWidget> widget_;
};

}  // namespace vorn::fw::qt
