/*
 * Test helpers that drive a widget manager with no real window. The harness turns message records
 * into manager calls. A mouse record is decoded and mapped, sent as motion, then sent as a button
 * down or up whose click count also names the button by its sign. Other records become wheel, key,
 * character or focus calls. Run turns a ';' script into such records or into update passes.
 * LoggingWidget and LoggingFont append to a string vector shared by pointer, so a test can compare
 * the order of events. FixedFont gives predictable widths, and Fill and Render build solid images
 * and capture what a widget draws.
 */
#pragma once
// Test tools for the widget tree: a harness that hands window message
// records to a widget manager the way the application's message step does,
// a widget that logs what reaches it, test fonts and image helpers.

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "platform/window.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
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

    // Set on every button down, cleared on an up once the manager holds no other button, and
    // cleared on deactivation. Tests read it directly.
    bool mSystemCapture = false;

    void Feed(const platform::MessageRecord& r)
    {
        using namespace platform;
        FrameworkX::WidgetManager& m = mManager;
        // Mouse messages are taken as one contiguous range from WM_MOUSEMOVE to WM_MBUTTONUP; any
        // record in it returns after this block.
        if (r.message >= WM_MOUSEMOVE && r.message <= WM_MBUTTONUP)
        {
            // x and y are read back from the low and high halves of lParam, the reverse of what
            // Mouse packs with MakeLParam.
            int x = SignedLowWord(static_cast<uintptr_t>(r.lParam));
            int y = SignedHighWord(static_cast<uintptr_t>(r.lParam));
            // Motion goes out before any button event at the same mapped point, so a press at a
            // new place first updates hover.
            m.MapMouseCoords(&x, &y);
            m.MouseMotion(x, y);
            // Sign and size of the count choose the button: 1 or 2 for left single or double, -1
            // or -2 for right, 3 for middle. Messages in the range with no case here, such as a
            // plain move, stop after the motion.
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
            // Integer division turns the raw delta into whole notches. For example, -2 *
            // WHEEL_DELTA gives -2, and a delta smaller than one notch gives 0, which is still
            // sent.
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
            // Only the low byte of wParam reaches the manager.
            m.CharTyped(static_cast<char>(r.wParam & 0xFF));
            break;
        case WM_ACTIVATEAPP:
            if (r.wParam)
                m.OnAppFocusGained();
            else
            {
                // Dropping the harness flag and the manager's capture together means no button
                // stays captured after the window loses activation.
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

    // Plays input steps separated by ';': "m x y" move, "d"/"u" left down/up,
    // "dd" left double click, "rd"/"ru" right, "md"/"mu" middle (all at x y),
    // "w n" n wheel notches, "U n" n update passes, "off" the window is
    // deactivated. Other steps go to `extra`, which says whether it knew them.
    void Run(const std::string& script,
             const std::function<bool(const std::string& op)>& extra = nullptr)
    {
        using namespace platform;
        std::stringstream steps(script);
        std::string step;
        // Each step is read as an op and up to two integers, and missing numbers stay 0. So "U"
        // with no count runs no pass, and "d" alone presses at 0,0. An empty step between two ';'
        // has an empty op and goes to extra.
        while (std::getline(steps, step, ';'))
        {
            std::istringstream in(step);
            std::string op;
            int x = 0;
            int y = 0;
            in >> op >> x >> y;
            if (op == "m")
                Feed(Mouse(WM_MOUSEMOVE, x, y));
            else if (op == "d")
                Feed(Mouse(WM_LBUTTONDOWN, x, y));
            else if (op == "u")
                Feed(Mouse(WM_LBUTTONUP, x, y));
            else if (op == "dd")
                Feed(Mouse(WM_LBUTTONDBLCLK, x, y));
            else if (op == "rd")
                Feed(Mouse(WM_RBUTTONDOWN, x, y));
            else if (op == "ru")
                Feed(Mouse(WM_RBUTTONUP, x, y));
            else if (op == "md")
                Feed(Mouse(WM_MBUTTONDOWN, x, y));
            else if (op == "mu")
                Feed(Mouse(WM_MBUTTONUP, x, y));
            else if (op == "w")
                Feed(Wheel(x * WHEEL_DELTA));
            else if (op == "U")
                for (int i = 0; i < x; ++i)
                    mManager.RunUpdatePass();
            else if (op == "off")
                Feed(Activate(false));
            else if (!extra || !extra(op))
                ADD_FAILURE() << "unknown step " << step;
        }
    }

    static platform::MessageRecord Mouse(uint32_t message, int x, int y)
    {
        // wParam is 0 because Feed reads only lParam for mouse records.
        return {message, 0, platform::MakeLParam(x, y)};
    }
    static platform::MessageRecord Key(int vk, bool down)
    {
        // Feed reads only wParam for key records, so the lParam of 1 has no effect on dispatch.
        return {down ? platform::WM_KEYDOWN : platform::WM_KEYUP, static_cast<uintptr_t>(vk), 1};
    }
    static platform::MessageRecord Char(int c)
    {
        return {platform::WM_CHAR, static_cast<uintptr_t>(c & 0xFF), 1};
    }
    static platform::MessageRecord Wheel(int delta)
    {
        // The delta is narrowed to 16 bits before the shift, so a negative value keeps its
        // two's-complement high word; for example, -120 becomes 0xFF88 in the high half, which
        // SignedHighWord reads back as -120.
        return {platform::WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16,
                0};
    }
    static platform::MessageRecord Activate(bool active)
    {
        // Any nonzero wParam counts as activation in Feed.
        return {platform::WM_ACTIVATEAPP, active ? 1u : 0u, 0};
    }

private:
    FrameworkX::WidgetManager& mManager;

    void Down(int x, int y, int count)
    {
        // The flag is raised before the manager sees the press.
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
        // Geometry is set in the body because these are base-class fields.
        mX = x;
        mY = y;
        mWidth = w;
        mHeight = h;
    }

    std::function<void(LoggingWidget*)> mOnUpdate;
    std::function<void(LoggingWidget*, FrameworkX::Graphics*)> mOnDraw;
    // Returned by AcceptsPoint for every point, so setting it false makes the widget refuse any
    // point.
    bool mAccepts = true;
    std::string mName;

    void Update() override
    {
        // The base update runs first, then the log entry, then the hook, so the hook sees the
        // updated state and anything it logs follows "update".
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
        // Logged before the base handler runs, so this entry precedes anything the base call
        // triggers. KeyUp and CharTyped do not call the base.
        Log("keydown " + std::to_string(key));
        Widget::KeyDown(key);
    }
    void KeyUp(int key) override { Log("keyup " + std::to_string(key)); }
    void CharTyped(char c) override
    {
        // Logged as an unsigned byte, so characters above 127 appear as 128 to 255 rather than as
        // negatives.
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
        // A null log pointer turns logging off.
        if (mLog)
            mLog->push_back(mName + " " + what);
    }
    static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

// Six pixels a character by default; logs what it draws as
// "<text>@<x>,<y> <rrggbb>".
class LoggingFont : public FrameworkX::Font
{
public:
    explicit LoggingFont(std::vector<std::string>* log, int aboveBaseline = 8, int lineHeight = 10)
        : mLog(log)
    {
        mAboveBaseline = aboveBaseline;
        mLineHeight = lineHeight;
    }
    // Width depends only on length; "abc" is 18.
    int StringWidth(const std::string& text) override { return 6 * static_cast<int>(text.size()); }
    void DrawString(FrameworkX::Graphics*, int x, int y, const std::string& text,
                    const FrameworkX::Color& color, const FrameworkX::Rect&) override
    {
        char rgb[8];
        // Eight bytes hold six hex digits and the terminator. The mask drops alpha, so 0xFF112233
        // logs as "112233". The clip rectangle is ignored.
        std::snprintf(rgb, sizeof rgb, "%06x", color.ToInt() & 0xFFFFFF);
        if (mLog)
            mLog->push_back(text + "@" + std::to_string(x) + "," + std::to_string(y) + " " + rgb);
    }
    // The copy shares the log pointer, so clones log into the same vector.
    FrameworkX::Font* Clone() override { return new LoggingFont(*this); }

private:
    std::vector<std::string>* mLog;
};

// 16 pixels high; every drawable character is 10 pixels wide, control
// characters and '~' have no glyph.
class FixedFont : public FrameworkX::Font
{
public:
    FixedFont()
    {
        mAboveBaseline = 12;
        mLineHeight = 16;
    }
    int CharWidth(char c) override
    {
        // The unsigned cast makes bytes 128 to 255 count as 10 wide instead of as control
        // characters; "a~b" measures 20.
        return static_cast<unsigned char>(c) < 32 || c == '~' ? 0 : 10;
    }
    int StringWidth(const std::string& text) override
    {
        int w = 0;
        for (char c : text)
            w += CharWidth(c);
        return w;
    }
    FrameworkX::Font* Clone() override { return new FixedFont(*this); }
};

// A w x h opaque image of one colour, or of colours side by side in equal
// columns.
inline void Fill(FrameworkX::MemoryImage& image, int w, int h, const std::vector<uint32_t>& columns)
{
    image.Allocate(w, h);
    // Columns are w / count wide, and the min folds the remainder into the last one. With w = 10
    // and three colours, band is 3, x = 9 gives 3 clamped to 2, so the last column is 4 wide.
    const int band = w / static_cast<int>(columns.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.GetBits()[y * w + x] =
                0xFF000000u | columns[static_cast<size_t>(
                                  std::min(x / band, static_cast<int>(columns.size()) - 1))];
    // Called only after every pixel is written directly through GetBits.
    image.MarkBitsChanged();
    image.UpdateAlphaFlags();
}

// Draws a widget into a w x h target filled with `background`; returns the
// pixels without alpha.
inline std::vector<uint32_t> Render(FrameworkX::Widget& widget, int w, int h,
                                    uint32_t background = 0x102030)
{
    FrameworkX::MemoryImage target;
    Fill(target, w, h, {background});
    FrameworkX::Graphics g(&target);
    widget.Draw(&g);
    // Pixels are copied out before the local target is destroyed, and alpha is stripped so tests
    // compare RGB only: the default background is stored as 0xFF102030 and returned as 0x102030.
    std::vector<uint32_t> out(target.GetBits(), target.GetBits() + w * h);
    for (uint32_t& p : out)
        p &= 0xFFFFFFu;
    return out;
}

} // namespace xetest
