#pragma once
// A display for the tests that draw into surfaces: a host of a fixed draw size
// and a window of that size with the display started on it, windowed (the
// tests run headless).

#include "graphics/xe_dd_interface.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace xetest
{

class TestDisplayHost : public FrameworkX::DisplayHost
{
public:
    TestDisplayHost(int width, int height) : mWidth(width), mHeight(height) {}
    int GetDrawWidth() const override { return mWidth; }
    int GetDrawHeight() const override { return mHeight; }
    int GetFullScreenBits() const override { return 32; }
    int GetCursorAreaWidth() const override { return 8; }
    int GetCursorAreaHeight() const override { return 8; }
    bool IsFullScreenPageFlip() const override { return true; }
    bool IsSystemPopupShown() const override { return false; }
    void SetVSyncBroken() override {}
    void SetMouseMapGame(const FrameworkX::TRect<int>&) override {}

private:
    int mWidth;
    int mHeight;
};

// A fatal failure when the window or the display cannot be had.
inline void OpenTestDisplay(const char* title, FrameworkX::DisplayHost& host,
                            std::unique_ptr<platform::Window>& window,
                            std::unique_ptr<FrameworkX::DDInterface>& display)
{
    std::string error;
    window =
        platform::Window::Create(title, host.GetDrawWidth(), host.GetDrawHeight(), false, &error);
    ASSERT_TRUE(window) << error;
    display.reset(new FrameworkX::DDInterface(&host));
    ASSERT_EQ(display->Init(window.get(), true), FrameworkX::DDInterface::RESULT_OK)
        << display->mErrorString;
}

} // namespace xetest
