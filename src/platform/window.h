#pragma once
// The main window: a client area of a given size, windowed or covering the
// desktop. Titles are cp1252 bytes. Create and use it on the main thread.

#include <memory>
#include <string>

namespace platform
{

// The video system's objects behind a window; defined by the platform's own
// code. Shared, so that code holding it learns when the window is gone.
struct WindowNative;

class Window
{
public:
    // A hidden window; null with a reason in *error when the video system or
    // the window cannot be had.
    static std::unique_ptr<Window> Create(const std::string& title, int clientWidth,
                                          int clientHeight, bool fullScreen,
                                          std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The client size asked for at creation (what the game draws).
    int ClientWidth() const { return mClientWidth; }
    int ClientHeight() const { return mClientHeight; }
    bool IsFullScreen() const;

    void Show();
    void Hide();
    bool IsVisible() const;

    // The video system's objects, for the platform layer's own code.
    const std::shared_ptr<WindowNative>& Native() const { return mNative; }

private:
    Window() = default;
    std::shared_ptr<WindowNative> mNative;
    int mClientWidth = 0;
    int mClientHeight = 0;
};

} // namespace platform
