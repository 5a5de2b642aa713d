#pragma once
// What the developer tools that draw on a display share: a display host of a
// fixed size and a window with the display started on it. Include it in one
// source file of a program only: it defines the sanitiser's leak list.

#include "graphics/xe_dd_interface.h"
#include "graphics/xe_image_registry.h"
#include "platform/sanitizer_excuses.h"
#include "platform/window.h"

#include <memory>
#include <string>

namespace xetool
{

class FixedDisplayHost : public FrameworkX::DisplayHost
{
public:
    FixedDisplayHost(int width, int height) : mWidth(width), mHeight(height) {}
    int GetDrawWidth() const override { return mWidth; }
    int GetDrawHeight() const override { return mHeight; }
    int GetFullScreenBits() const override { return 32; }
    int GetCursorAreaWidth() const override { return 96; }
    int GetCursorAreaHeight() const override { return 96; }
    bool IsFullScreenPageFlip() const override { return false; }
    bool IsSystemPopupShown() const override { return false; }
    void SetVSyncBroken() override {}
    void SetMouseMapGame(const FrameworkX::TRect<int>&) override {}

private:
    int mWidth;
    int mHeight;
};

// A window of the given size, shown, with the display started on it
// windowed; memory images make their display-format pixels for this display.
class ToolDisplay
{
public:
    enum Status
    {
        OPENED,
        NO_WINDOW,
        NO_DISPLAY,
    };

    ToolDisplay(int width, int height) : mHost(width, height) {}

    // On failure error says why. With use3D the display draws through the
    // 3D device (no hardware test is asked for).
    Status Open(const char* title, std::string& error, bool use3D = false)
    {
        mWindow = platform::Window::Create(title, mHost.GetDrawWidth(), mHost.GetDrawHeight(),
                                           false, &error);
        if (!mWindow)
            return NO_WINDOW;
        mWindow->Show();
        mDisplay.reset(new FrameworkX::DDInterface(&mHost));
        mDisplay->mIs3D = use3D;
        const int result = mDisplay->Init(mWindow.get(), true);
        if (result != FrameworkX::DDInterface::RESULT_OK)
        {
            error = FrameworkX::DDInterface::ResultToString(result) + " " + mDisplay->mErrorString;
            return NO_DISPLAY;
        }
        FrameworkX::GetDefaultImageRegistryHost().SetNativeDisplay(*mDisplay);
        return OPENED;
    }

    // Valid after Open has returned OPENED.
    FrameworkX::DDInterface& Display() { return *mDisplay; }
    platform::Window& GetWindow() { return *mWindow; }

private:
    // The display goes first, then its host, then the window.
    std::unique_ptr<platform::Window> mWindow;
    FixedDisplayHost mHost;
    std::unique_ptr<FrameworkX::DDInterface> mDisplay;
};

} // namespace xetool
