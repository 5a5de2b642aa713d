#pragma once
// Test tools for the widget tree: a harness that hands window message
// records to a widget manager the way the application's message step does,
// and a widget that logs what reaches it.

#include "platform/window.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <functional>
#include <string>
#include <vector>

namespace xetest
{

// Dispatches records without a window; tracks the system mouse capture the
// application would take and release.
class WidgetInputHarness
{
public:
    explicit WidgetInputHarness(FrameworkX::WidgetManager& manager) : mManager(manager) {}

    bool mSystemCapture = false;

    void Feed(const platform::MessageRecord& r)
    {
        using namespace platform;
        FrameworkX::WidgetManager& m = mManager;
        if (r.message >= WM_MOUSEMOVE && r.message <= WM_MBUTTONUP)
        {
            int x = SignedLowWord(static_cast<uintptr_t>(r.lParam));
            int y = SignedHighWord(static_cast<uintptr_t>(r.lParam));
            m.MapMouseCoords(&x, &y);
            m.MouseMotion(x, y);
            switch (r.message)
            {
            case WM_LBUTTONDOWN:
                Down(x, y, 1);
                break;
            case WM_LBUTTONDBLCLK:
                Down(x, y, 2);
                break;
            case WM_RBUTTONDOWN:
                Down(x, y, -1);
                break;
            case WM_RBUTTONDBLCLK:
                Down(x, y, -2);
                break;
            case WM_MBUTTONDOWN:
                Down(x, y, 3);
                break;
            case WM_LBUTTONUP:
                Up(x, y, 1);
                break;
            case WM_RBUTTONUP:
                Up(x, y, -1);
                break;
            case WM_MBUTTONUP:
                Up(x, y, 3);
                break;
            default:
                break;
            }
            return;
        }
        switch (r.message)
        {
        case WM_MOUSEWHEEL:
            m.MouseWheel(SignedHighWord(r.wParam) / WHEEL_DELTA);
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            m.KeyDown(static_cast<int>(r.wParam));
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            m.KeyUp(static_cast<int>(r.wParam));
            break;
        case WM_CHAR:
            m.CharTyped(static_cast<char>(r.wParam & 0xFF));
            break;
        case WM_ACTIVATEAPP:
            if (r.wParam)
                m.OnAppFocusGained();
            else
            {
                m.OnAppFocusLost();
                mSystemCapture = false;
                m.ReleaseMouseCapture();
            }
            break;
        default:
            break;
        }
    }

    void Feed(const std::vector<platform::MessageRecord>& records)
    {
        for (const platform::MessageRecord& r : records)
            Feed(r);
    }

    static platform::MessageRecord Mouse(uint32_t message, int x, int y)
    {
        return {message, 0, platform::MakeLParam(x, y)};
    }
    static platform::MessageRecord Key(int vk, bool down)
    {
        return {down ? platform::WM_KEYDOWN : platform::WM_KEYUP, static_cast<uintptr_t>(vk), 1};
    }
    static platform::MessageRecord Char(int c)
    {
        return {platform::WM_CHAR, static_cast<uintptr_t>(c & 0xFF), 1};
    }
    static platform::MessageRecord Wheel(int delta)
    {
        return {platform::WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16,
                0};
    }
    static platform::MessageRecord Activate(bool active)
    {
        return {platform::WM_ACTIVATEAPP, active ? 1u : 0u, 0};
    }

private:
    FrameworkX::WidgetManager& mManager;

    void Down(int x, int y, int count)
    {
        mSystemCapture = true;
        mManager.MouseDown(x, y, count);
    }
    void Up(int x, int y, int count)
    {
        // Released only when the manager's capture holds no other button.
        if ((mManager.mCaptureButtons & ~FrameworkX::ClickCountButtonBit(count)) == 0)
            mSystemCapture = false;
        mManager.MouseUp(x, y, count);
    }
};

// Logs its events as "<name> <event> <args>" into a shared list.
class LoggingWidget : public FrameworkX::Widget
{
public:
    LoggingWidget(std::vector<std::string>* log, const std::string& name, int x = 0, int y = 0,
                  int w = 0, int h = 0)
        : mName(name), mLog(log)
    {
        mX = x;
        mY = y;
        mWidth = w;
        mHeight = h;
    }

    std::function<void(LoggingWidget*)> mOnUpdate;
    std::function<void(LoggingWidget*, FrameworkX::Graphics*)> mOnDraw;
    bool mAccepts = true;
    std::string mName;

    void Update() override
    {
        Widget::Update();
        Log("update");
        if (mOnUpdate)
            mOnUpdate(this);
    }
    void Draw(FrameworkX::Graphics* g) override
    {
        Log("draw");
        if (mOnDraw)
            mOnDraw(this, g);
    }
    void DrawOverlay(FrameworkX::Graphics*) override { Log("overlay"); }
    void OnFocusGained() override
    {
        Widget::OnFocusGained();
        Log("focus");
    }
    void OnFocusLost() override
    {
        Widget::OnFocusLost();
        Log("blur");
    }
    void KeyDown(int key) override
    {
        Log("keydown " + std::to_string(key));
        Widget::KeyDown(key);
    }
    void KeyUp(int key) override { Log("keyup " + std::to_string(key)); }
    void CharTyped(char c) override
    {
        Log("char " + std::to_string(static_cast<unsigned char>(c)));
    }
    void MouseEnter() override { Log("enter"); }
    void MouseLeave() override { Log("leave"); }
    void MouseMove(int x, int y) override { Log("move " + Pos(x, y)); }
    void MouseDown(int x, int y, int count) override
    {
        Log("down " + Pos(x, y) + " " + std::to_string(count));
    }
    void MouseUp(int x, int y, int count) override
    {
        Log("up " + Pos(x, y) + " " + std::to_string(count));
    }
    void MouseDrag(int x, int y) override { Log("drag " + Pos(x, y)); }
    void MouseWheel(int delta) override { Log("wheel " + std::to_string(delta)); }
    bool AcceptsPoint(int, int) override { return mAccepts; }

private:
    std::vector<std::string>* mLog;

    void Log(const std::string& what)
    {
        if (mLog)
            mLog->push_back(mName + " " + what);
    }
    static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

} // namespace xetest
