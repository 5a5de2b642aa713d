// Developer tool: the widget toolkit in a window. Overlapping panels (a press
// brings one to the top), plain and image buttons, a slider, a list with a
// scroll bar, a check box, text fields with copy and paste and a modal
// dialog; Page Down shows the engine's buttons (engine_page.h) and Page Up
// comes back. Escape closes the demo (while the modal dialog is up it goes
// to the dialog instead). It is fed by a small loop of our own: window message records
// go to the widget manager as the application's message step hands them
// over, an update pass runs every 10 ms and the dirty widgets are drawn and
// shown.
// Every input prints which widget got it, and every control event prints
// what its listener heard.
//
//   widgetdemo
//   XE_WIDGETDEMO_SCRIPT=<file> widgetdemo [<folder>]
//
// With a script the window's own input is ignored: the script's records are
// replayed instead, one line per update, screenshots are saved where it asks
// (or once at its end, as "widgetdemo.png") and the program exits. Relative
// screenshot names are taken in the folder given (made when missing), else
// in the current one. The script's lines are those of
// app/framework/xe_input_script.h, run by the test driver's script runner.
// SDL_VIDEODRIVER=offscreen runs it without a display.

#include "../common/tool_display.h"
#include "app/core/xe_common.h"
#include "app/framework/xe_input_script.h"
#include "app/framework/xe_script_runner.h"
#include "demo_common.h"
#include "engine_page.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_sys_font.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/window.h"
#include "resources/xe_image_lib.h"
#include "widgets/xe_button_widget.h"
#include "widgets/xe_checkbox.h"
#include "widgets/xe_dialog.h"
#include "widgets/xe_dialog_button.h"
#include "widgets/xe_edit_widget.h"
#include "widgets/xe_list_widget.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_scrollbar.h"
#include "widgets/xe_slider.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace FrameworkX;
using namespace platform;
using namespace widgetdemo;

namespace
{

// The single dialog's id. OpenDialog does nothing while a dialog with this id is still in
// mDialogs, so only one can be open at a time.
constexpr int kDialogId = 42;
// The plain and disabled buttons use this size, and so do the cells of Pictures::plainLooks.
// Changing it resizes the button rectangles and their cels together.
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 34;

// Control ids.
enum
{
    // Ids are handed to each widget and come back through the listener calls, where Trace prints
    // them as numbers. They only need to be distinct. ButtonClicked acts on ID_OPEN_DIALOG alone.
    ID_PLAIN_BUTTON = 1,
    ID_DISABLED_BUTTON = 2,
    ID_OPEN_DIALOG = 3,
    ID_LIST = 5,
    ID_SCROLLBAR = 6,
    ID_SLIDER = 7,
    ID_CHECKBOX = 8,
    ID_EDIT = 10,
    ID_EDIT_PASTE = 11,
    ID_EDIT_PASSWORD = 12,
};

// --- Pictures, made pixel by pixel -------------------------------------------

struct Pictures
{
    // The track is 36 pixels wide: three cels of 12 pixels each.
    std::unique_ptr<DDImage> sliderTrack; // three cels side by side
    std::unique_ptr<DDImage> sliderThumb;
    std::unique_ptr<DDImage> dialogFrame;  // nine-part
    std::unique_ptr<DDImage> dialogButton; // nine-part, one look
    std::unique_ptr<DDImage> buttonCels;   // nine-part cels: normal, over, down
    std::unique_ptr<DDImage> plainLooks;   // cels: the plain button's look, its disabled look

    // MakeImage builds each picture by calling a per-pixel function. The unique_ptrs own the
    // images, while widgets get raw pointers to them. Demo declares mPictures before mOwned, so
    // the widgets are destroyed before their pictures.
    explicit Pictures(DDInterface* d)
    {
        sliderTrack = MakeImage(d, 36, 10,
                                [](int x, int y)
                                {
                                    // Rounded ends in the outer cels, a groove in all.
                                    const int cx = x < 12 ? x : x >= 24 ? x - 12 : 12;
                                    // Through cx, the 36 columns are drawn as one 24-wide rounded
                                    // box. Columns 0–11 stay as they are (left end) and 24–35
                                    // become 12–23 (right end). Every middle column becomes 12,
                                    // the straight part. A negative result stays fully
                                    // transparent. A result of 0.5 gives alpha int(127.5) = 127.
                                    const double in = Inside(cx, y, 24, 10, 5);
                                    if (in < 0)
                                        return 0u;
                                    const int a = in < 1 ? int(255 * in) : 255;
                                    // Colour channels grow by 6 per row, so the groove brightens
                                    // downwards. For example, red runs from 20 at y=0 to 74 at
                                    // y=9.
                                    return Argb(a, 20 + 6 * y, 24 + 6 * y, 34 + 6 * y);
                                });
        sliderThumb =
            MakeImage(d, 16, 24,
                      [](int x, int y)
                      { return BoxPixel(x, y, 16, 24, 4, 0xF4D58A, 0xB07A2C, 0x5A3A10, 255); });
        dialogFrame =
            MakeImage(d, 48, 48,
                      [](int x, int y)
                      {
                          const double in = Inside(x, y, 48, 48, 12);
                          // Pixels whose Inside value falls in [3, 5) form an opaque ring. Every
                          // other pixel comes from BoxPixel with alpha 236, so the frame's body
                          // lets a little of the background through.
                          if (in >= 3 && in < 5)
                              return Argb(255, 214, 176, 96);
                          return BoxPixel(x, y, 48, 48, 12, 0x2C3A5C, 0x161C30, 0x0C0F18, 236);
                      });
        dialogButton =
            MakeImage(d, 30, 30,
                      [](int x, int y)
                      { return BoxPixel(x, y, 30, 30, 7, 0x5C7AB8, 0x2E4478, 0xC8D4F0, 255); });
        buttonCels =
            MakeImage(d, 30, 90,
                      [](int x, int y)
                      {
                          // The three 30-row cels are stacked vertically. For y=45, cel is 1 and
                          // cy is 15, so the colours come from index 1 of top and bottom. Build's
                          // normal/over/down rectangles at rows 0, 30 and 60 match these cels.
                          const int cel = y / 30, cy = y % 30;
                          const uint32_t top[3] = {0x3E8A5A, 0x58B878, 0x2A6040};
                          const uint32_t bottom[3] = {0x1E4A2E, 0x2E7048, 0x3E8A5A};
                          return BoxPixel(x, cy, 30, 30, 7, top[cel], bottom[cel], 0xD8F0E0, 255);
                      });
        // A plain button's face and bevel has no disabled colours: only a
        // disabled look tells a disabled button apart. The top cel repeats
        // the plain look; the bottom one is that look washed out and flat.
        plainLooks =
            MakeImage(d, kButtonWidth, 2 * kButtonHeight,
                      [](int x, int y)
                      {
                          // The picture is 2 × 34 rows tall. Rows with y ≥ h belong to the
                          // disabled cel, and cy is the row within its cel.
                          const int w = kButtonWidth, h = kButtonHeight, cy = y % h;
                          const bool rim = x == 0 || cy == 0 || x == w - 1 || cy == h - 1;
                          // Disabled cel: a one-pixel grey rim around a flat light fill, with no
                          // bevel.
                          if (y >= h)
                              return rim ? Argb(255, 150, 150, 150) : Argb(255, 226, 226, 226);
                          // The right/bottom test runs before the left/top one, so corners shared
                          // by both get the dark colour. For example, x=0, cy=h-1 is drawn black,
                          // not white.
                          if (x == w - 1 || cy == h - 1)
                              return Argb(255, 0, 0, 0);
                          if (x == 0 || cy == 0)
                              return Argb(255, 255, 255, 255);
                          // A second, inner line one pixel in from the right and bottom edges
                          // deepens the bevel's shadow.
                          if (x == w - 2 || cy == h - 2)
                              return Argb(255, 132, 132, 132);
                          return Argb(255, 212, 212, 212);
                      });
    }
};

// --- Demo widgets --------------------------------------------------------------

// The screen behind everything: a flat colour, the section frames and their
// captions. Opaque, so it stops every redraw that reaches it.
class Backdrop : public Widget
{
public:
    Backdrop(Font* title, Font* caption) : mTitle(title), mCaptionFont(caption)
    {
        mMouseVisible = false;
    }

    // The positions are fixed and must match the bounds given in Build. The list section at
    // (780,80), 224 wide, encloses the list at x=792 and the scroll bar at x=974, which is 18 wide
    // and ends at 992 < 1004.
    void Draw(Graphics* g) override
    {
        g->SetColor(kBackdrop);
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetFont(mTitle);
        g->SetColor(kCaption);
        g->DrawString("Widget toolkit", 30, 48);
        g->SetFont(mCaptionFont);
        g->SetColor(kText);
        g->DrawString("Press a panel to raise it; every input prints where it went.", 270, 44);
        g->SetColor(kCaption);
        g->DrawString("Page Down: engine buttons", 790, 44);
        Section(g, 20, 80, 232, 240, "Overlapping widgets");
        Section(g, 780, 80, 224, 250, "List with a scroll bar");
        Section(g, 20, 400, 984, 70, "Buttons");
        Section(g, 20, 480, 984, 60, "Slider and check box");
        Section(g, 20, 550, 984, 66, "Text fields (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z)");
        // This frame at (20,626), 984×132, surrounds the trace panel that Build places at
        // (30,638), 964×112.
        Section(g, 20, 626, 984, 132, "Dispatch trace");
    }

private:
    Font* mTitle;
    Font* mCaptionFont;

    // Draws with the caption font that was handed to the constructor.
    void Section(Graphics* g, int x, int y, int w, int h, const char* caption)
    {
        DrawSection(g, mCaptionFont, x, y, w, h, caption);
    }
};

// A coloured box that shows its mouse and focus state; a press raises it.
class Panel : public Widget
{
public:
    // Build passes Panel B a fill with alpha 170. Being below 255, it is the panel marked
    // translucent.
    Panel(const std::string& name, const Color& fill, Font* font)
        : mName(name), mFill(fill), mFont(font)
    {
        mWantsFocus = true;
        // A see-through fill: what lies below is redrawn with it.
        mTranslucent = fill.mAlpha < 255;
    }

    void Draw(Graphics* g) override
    {
        g->SetColor(mFill);
        g->FillRect(0, 0, mWidth, mHeight);
        // Focus wins over hover, and hover wins over nothing. A focused panel shows its focus
        // colour even while the mouse is over it.
        g->SetColor(mHasFocus ? Color(255, 230, 120)
                    : mIsOver ? Color(255, 255, 255)
                              : Color(20, 20, 20));
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
        // The second rectangle, one pixel inside the first, makes the focus border two pixels
        // thick.
        if (mHasFocus)
            g->DrawRect(1, 1, mWidth - 3, mHeight - 3);
        g->SetFont(mFont);
        g->SetColor(Color(255, 255, 255));
        g->DrawString(mName, 8, 18);
        // Pressed and focused gives "pressed, focused". Focused alone gives "focused". Neither
        // leaves the second line blank.
        std::string state = mIsDown ? "pressed" : mIsOver ? "hovered" : "";
        if (mHasFocus)
            state += state.empty() ? "focused" : ", focused";
        g->DrawString(state, 8, 36);
    }
    // Hover changes the border colour, so entering or leaving must repaint.
    void MouseEnter() override { Invalidate(); }
    void MouseLeave() override { Invalidate(); }
    // The base class's focus handling runs first. The repaint then lets Draw pick up the new
    // border and state text.
    void OnFocusGained() override
    {
        Widget::OnFocusGained();
        Invalidate();
    }
    void OnFocusLost() override
    {
        Widget::OnFocusLost();
        Invalidate();
    }
    // A press moves the panel to the top of its parent's children, so it draws above the other
    // panels. A panel with no parent is only repainted.
    void MouseButtonDown(int, int, int, int) override
    {
        if (mParent)
            mParent->MoveChildToTop(this);
        Invalidate();
    }
    void MouseButtonUp(int, int, int, int) override { Invalidate(); }

private:
    std::string mName;
    Color mFill;
    Font* mFont;
};

// One line of text on the backdrop's colour.
class Label : public Widget
{
public:
    explicit Label(Font* font) : mFont(font) { mMouseVisible = false; }
    void SetText(const std::string& text)
    {
        // SliderValueChanged calls this on every move. Equal text returns early, so the label is
        // not repainted for nothing.
        if (text == mText)
            return;
        mText = text;
        Invalidate();
    }
    void Draw(Graphics* g) override
    {
        // Clearing to the backdrop colour first erases any longer old text left under a shorter
        // new one.
        g->SetColor(kBackdrop);
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetFont(mFont);
        g->SetColor(kText);
        // The baseline centres the ascent vertically. For a height of 20 and an ascent of 11, it
        // is (20+11)/2−1 = 14.
        g->DrawString(mText, 0, (mHeight + mFont->GetAscent()) / 2 - 1);
    }

private:
    Font* mFont;
    std::string mText;
};

// The last lines of the trace.
class TracePanel : public Widget
{
public:
    explicit TracePanel(Font* font) : mFont(font) { mMouseVisible = false; }
    // At most 7 lines are kept. The eighth pushes out the oldest, and each add repaints the panel.
    void Add(const std::string& line)
    {
        mLines.push_back(line);
        while (mLines.size() > 7)
            mLines.pop_front();
        Invalidate();
    }
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(24, 27, 36));
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetFont(mFont);
        // The first baseline sits 4 pixels plus one ascent below the top. Each later line moves
        // down one line spacing.
        int y = mFont->GetAscent() + 4;
        for (size_t i = 0; i < mLines.size(); ++i)
        {
            // Older lines are dimmer. With 7 lines, the oldest (i=0) gets 130 and the newest (i=6)
            // gets 130+6·125/6 = 255. A single line gets 130, since the divisor is clamped to 1.
            // The blue channel is then capped at 255.
            const int shade = 130 + int(i) * 125 / int(std::max<size_t>(1, mLines.size() - 1));
            g->SetColor(Color(shade, shade, std::min(255, shade + 20)));
            g->DrawString(mLines[i], 8, y);
            y += mFont->GetLineSpacing();
        }
    }

private:
    Font* mFont;
    std::deque<std::string> mLines;
};

// --- The demo: widget host and every listener ---------------------

class Demo : public WidgetAppHost,
             public ButtonListener,
             public SliderListener,
             public ListListener,
             public CheckboxListener,
             public EditListener,
             public DialogListener,
             public ScriptHost
{
public:
    // Only the window and display are stored here. Build creates the fonts, pictures and widgets.
    Demo(Window* window, DDInterface* display) : mWindow(window), mDisplay(display) {}
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // Top-level widgets are detached from the manager before the members that own them are
    // destroyed. Deferred widgets are deleted next. Dialogs still open are owned only through
    // mDialogs, so they are deleted here.
    ~Demo() override
    {
        mManager.RemoveAllChildren(false, false);
        FlushDeletes();
        for (auto& d : mDialogs)
            delete d.second;
    }

    // WidgetAppHost
    void ChangeCursor(int cursor) override
    {
        // Only changes are traced. mCursor starts as the pointer cursor, so the first different
        // cursor is reported.
        if (cursor != mCursor)
            Trace("cursor " + std::to_string(cursor));
        mCursor = cursor;
    }
    bool Is3DActive() override { return false; }
    void DeferWidgetDelete(Widget* widget) override
    {
        // Duplicates are ignored, so a widget queued twice is deleted only once by FlushDeletes.
        if (std::find(mDeferred.begin(), mDeferred.end(), widget) == mDeferred.end())
            mDeferred.push_back(widget);
    }
    WidgetManager* GetWidgetManager() override { return &mManager; }
    void CopyTextToClipboard(const std::string& text) override
    {
        // A refused copy only adds a trace line. The widget that asked is not told.
        if (!SetClipboardText(text))
            Trace("clipboard refused the text");
    }
    std::string PasteTextFromClipboard() override { return GetClipboardText(); }
    bool AllowsExtendedChars() override { return true; }
    DialogListener* GetDialogListener() override { return this; }
    bool AdvanceStep(bool* updated) override;
    // Unknown ids are ignored. The dialog leaves the map and the manager, and its modal entry is
    // popped. Its deletion is deferred, because this runs from the dialog's own button handling,
    // and deleting it at once would free a widget whose code is still on the stack.
    void CloseDialogById(int id) override
    {
        auto it = mDialogs.find(id);
        if (it == mDialogs.end())
            return;
        Dialog* d = it->second;
        mDialogs.erase(it);
        mManager.RemoveChild(d);
        if (d->IsModal())
            mManager.PopModal(d);
        DeferWidgetDelete(d);
        Trace("dialog " + std::to_string(id) + " closed");
    }

    // Listeners
    void ButtonPressed(int id) override { Trace("button " + std::to_string(id) + " pressed"); }
    // Every button click is traced. ID_OPEN_DIALOG also opens the dialog.
    void ButtonClicked(int id) override
    {
        Trace("button " + std::to_string(id) + " clicked");
        if (id == ID_OPEN_DIALOG)
            OpenDialog();
    }
    // The value is rounded to a percent: 0.35 gives lround(35.0) = 35 and "Volume 35%". The label
    // follows every call, but a trace line is printed only when the percent changes. mLastPercent
    // starts at −1, so the first call is always traced.
    void SliderValueChanged(int, double value) override
    {
        const int percent = int(std::lround(value * 100));
        mSliderLabel->SetText("Volume " + std::to_string(percent) + "%");
        if (percent != mLastPercent)
            Trace("slider " + std::to_string(percent) + "%");
        mLastPercent = percent;
    }
    // The demo sets the selection itself. Dispatch's encoding makes the click count 2 for a left
    // double-click and negative for the right button.
    void ListItemClicked(int id, int index, int clickCount) override
    {
        mList->SetSelect(index);
        Trace("list " + std::to_string(id) + " line " + std::to_string(index) + " (" +
              mList->GetLine(index) + ") clicked x" + std::to_string(clickCount));
    }
    void CheckboxToggled(int, bool state) override
    {
        mCheckLabel->SetText(state ? "Sound on" : "Sound off");
        Trace(std::string("check box ") + (state ? "on" : "off"));
    }
    void EditTextEntered(int id, const std::string& text) override
    {
        Trace("field " + std::to_string(id) + " entered \"" + text + "\"");
    }
    void DialogButtonPressed(int dialogId, int buttonId) override
    {
        Trace("dialog " + std::to_string(dialogId) + " button " + std::to_string(buttonId) +
              " pressed");
    }
    // Any button other than ID_YES is traced as NO. The dialog is then closed through
    // CloseDialogById.
    void DialogButtonClicked(int dialogId, int buttonId) override
    {
        Trace("dialog " + std::to_string(dialogId) + " answered " +
              (buttonId == Dialog::ID_YES ? "YES" : "NO"));
        CloseDialogById(dialogId);
    }

    bool Build();
    // Relative screenshot names are taken in shotFolder ("" = the current
    // folder).
    void SetScript(std::vector<ScriptStep> steps, const std::string& shotFolder)
    {
        mRunner = std::make_unique<ScriptRunner>(std::move(steps), *this);
        mShotFolder = shotFolder;
        mScripted = true;
    }
    bool Failed() const { return mFailed; }

    // --- What the script runs on: the records go straight to the widgets.
    void ScriptLine(const ScriptStep& step, int) override
    {
        if (!step.text.empty())
            std::printf("        > %s\n", step.text.c_str());
    }
    // Script records pass through the same Dispatch as window records, so their trace lines look
    // the same.
    void PostRecord(const MessageRecord& record) override { Dispatch(record); }
    // Dirty widgets are drawn first so that the picture includes updates since the last frame.
    // mShotTaken is set even when saving fails, so AdvanceStep's end-of-script picture is skipped
    // after any requested shot.
    bool SaveScreenshot(const std::string& file, std::string* error) override
    {
        mManager.RenderDirty();
        mDisplay->Redraw();
        mShotTaken = true;
        if (SavePicture(file))
            return true;
        *error = "not saved";
        return false;
    }
    // Both random generators get the same seed, so a replay is repeatable.
    void Reseed(uint32_t seed) override
    {
        platform::SeedRand(seed);
        SeedRandom(seed);
    }
    // Every update is drawn here.
    void PresentEvery(int) override {}
    // With no coordinator or level here, checks always pass, both state queries report nothing and
    // no log line is claimed.
    bool Check(const std::string&, std::string*) override { return true; }
    bool CoordinatorState(int*) override { return false; }
    bool LevelState(int*) override { return false; }
    bool TakeLogLine(const std::string&) override { return false; }
    // Once mFailed is set, Failed() is true and main exits with 1.
    void ScriptFailed(const std::string& why) override
    {
        std::fprintf(stderr, "widgetdemo: %s\n", why.c_str());
        mFailed = true;
    }
    void ScriptEnded() override {}

private:
    Window* mWindow;
    DDInterface* mDisplay;
    WidgetManager mManager{this};
    std::unique_ptr<Pictures> mPictures;
    std::unique_ptr<Font> mTitleFont, mFont, mSmallFont, mMonoFont;
    std::vector<std::unique_ptr<Widget>> mOwned;
    std::map<Widget*, std::string> mNames;
    std::map<int, Dialog*> mDialogs;
    std::vector<Widget*> mDeferred;
    TracePanel* mTrace = nullptr;
    Label* mSliderLabel = nullptr;
    Label* mCheckLabel = nullptr;
    ListWidget* mList = nullptr;
    int mCursor = CURSOR_POINTER;
    int mLastPercent = -1;
    // Counts update passes. The count prefixes every trace line and tells the script runner which
    // lines are due.
    int mUpdates = 0;
    uint32_t mLastTick = 0;
    bool mQuit = false;
    bool mFailed = false;
    bool mScripted = false;
    std::unique_ptr<ScriptRunner> mRunner;
    // Set by any requested screenshot, saved or not. When it stays false, a finished script saves
    // "widgetdemo.png".
    bool mShotTaken = false;
    std::string mShotFolder;
    // The last hover that was traced, so Dispatch reports only changes. ShowPage clears it so the
    // next hover on a new page is traced.
    Widget* mLastOver = nullptr;
    // The second page, and the first page's top-level widgets while the
    // second is shown.
    std::unique_ptr<EnginePage> mEnginePage;
    // Which page is shown: 1 or 2.
    int mPage = 1;
    std::vector<Widget*> mPageOne;

    // Takes ownership and records the name that NameOf prints. Names need not be unique: both
    // notes are called "note".
    template <typename W> W* Own(W* widget, const std::string& name)
    {
        mOwned.emplace_back(widget);
        mNames[widget] = name;
        return widget;
    }
    // Null gives "(nothing)". A widget never registered in mNames gives "(unnamed)".
    std::string NameOf(Widget* w) const
    {
        if (!w)
            return "(nothing)";
        auto it = mNames.find(w);
        return it == mNames.end() ? "(unnamed)" : it->second;
    }
    // Every line goes to stdout, flushed at once. Before Build creates the trace panel, lines are
    // only printed.
    void Trace(const std::string& line)
    {
        std::printf("[%5d] %s\n", mUpdates, line.c_str());
        std::fflush(stdout);
        if (mTrace)
            mTrace->Add("[" + std::to_string(mUpdates) + "] " + line);
    }
    void OpenDialog();
    // Swaps the top-level widgets of the pages; the trace stays on top.
    void ShowPage(int page);
    void Dispatch(const MessageRecord& r);
    void RunUpdate();
    // Each round swaps the queue out before deleting. Widgets deferred while a batch is being
    // deleted go into a fresh mDeferred and are taken by the next round. The loop ends when a
    // round defers nothing. Erasing the name keeps a stale name off any later widget at the same
    // address.
    void FlushDeletes()
    {
        while (!mDeferred.empty())
        {
            std::vector<Widget*> batch;
            batch.swap(mDeferred);
            for (Widget* w : batch)
            {
                mNames.erase(w);
                delete w;
            }
        }
    }
    bool SavePicture(const std::string& path);
};

bool Demo::Build()
{
    // Pictures and fonts must exist before any widget that points to them is made.
    mPictures.reset(new Pictures(mDisplay));
    mTitleFont.reset(new SysFont("Arial Unicode MS", 20, true));
    mFont.reset(new SysFont(nullptr, "Arial Unicode MS", 11));
    mSmallFont.reset(new SysFont(nullptr, "Arial Unicode MS", 9));
    mMonoFont.reset(new SysFont(nullptr, "Courier New", 9));
    // Only the main font is checked. A height of zero or less means no font was opened, and Build
    // fails before any widget is made.
    if (mFont->GetHeight() <= 0)
    {
        std::fprintf(stderr, "widgetdemo: no system font could be opened\n");
        return false;
    }
    // Mapping the window rectangle onto an identical rectangle keeps widget coordinates equal to
    // window coordinates.
    mManager.mScreenImage = mDisplay->GetScreenImage();
    mManager.SetCoordinateMapping(Rect(0, 0, kWidth, kHeight), Rect(0, 0, kWidth, kHeight));

    // The backdrop is added first and lies at the bottom. Each later AddChild draws above what
    // came before.
    Backdrop* backdrop = Own(new Backdrop(mTitleFont.get(), mFont.get()), "backdrop");
    backdrop->Resize(0, 0, kWidth, kHeight);
    mManager.AddChild(backdrop);

    // Overlapping panels; the middle one is see-through.
    const struct
    {
        const char* name;
        Color fill;
        Rect bounds;
    } panels[] = {
        {"Panel A", Color(170, 70, 60), Rect(34, 96, 140, 110)},
        {"Panel B", Color(60, 120, 190, 170), Rect(74, 146, 140, 110)},
        {"Panel C", Color(70, 150, 90), Rect(114, 196, 130, 110)},
    };
    // Panels are added A, B, C, so C starts on top until a press raises another.
    for (const auto& p : panels)
    {
        Panel* panel = Own(new Panel(p.name, p.fill, mFont.get()), p.name);
        panel->ResizeTo(p.bounds);
        mManager.AddChild(panel);
    }

    // Buttons: plain, disabled, and one drawn from nine-part cels.
    ButtonWidget* plain = Own(new ButtonWidget(ID_PLAIN_BUTTON, this), "plain button");
    plain->mLabel = "Plain button";
    plain->SetFont(mFont.get());
    plain->Resize(40, 420, kButtonWidth, kButtonHeight);
    mManager.AddChild(plain);
    // Drawn from looks so that being disabled shows: the normal look is the
    // plain one, the disabled look is greyed. The label's colour is not part
    // of a look; this button stays disabled, so its label is grey too.
    ButtonWidget* disabled = Own(new ButtonWidget(ID_DISABLED_BUTTON, this), "disabled button");
    disabled->mLabel = "Disabled";
    disabled->SetFont(mFont.get());
    disabled->mNormalImage = mPictures->plainLooks.get();
    disabled->mNormalCel = Rect(0, 0, kButtonWidth, kButtonHeight);
    disabled->mDisabledCel = Rect(0, kButtonHeight, kButtonWidth, kButtonHeight);
    disabled->SetColorAt(ButtonWidget::COLOR_LABEL, Color(150, 150, 150));
    disabled->Resize(210, 420, kButtonWidth, kButtonHeight);
    // Disabled only after its cels and label colour are set. The button's disabled look comes from
    // the bottom cel of plainLooks.
    disabled->SetDisabled(true);
    mManager.AddChild(disabled);
    // Three 30×30 nine-part cels are stretched to 170×38. The hover look fades out at half the
    // speed it fades in.
    DialogButton* open = Own(new DialogButton(mPictures->buttonCels.get(), ID_OPEN_DIALOG, this),
                             "open-dialog button");
    open->mLabel = "Open dialog";
    open->mNormalCel = Rect(0, 0, 30, 30);
    open->mOverCel = Rect(0, 30, 30, 30);
    open->mDownCel = Rect(0, 60, 30, 30);
    open->mFadeInSpeed = 0.1;
    open->mFadeOutSpeed = 0.05;
    open->Resize(380, 418, 170, 38);
    mManager.AddChild(open);
    Label* buttonsNote = Own(new Label(mSmallFont.get()), "note");
    buttonsNote->SetText("The image button fades its hover look in and out.");
    buttonsNote->Resize(570, 428, 400, 20);
    mManager.AddChild(buttonsNote);

    // Slider and check box with their labels.
    Slider* slider =
        Own(new Slider(mPictures->sliderTrack.get(), mPictures->sliderThumb.get(), ID_SLIDER, this),
            "slider");
    slider->Resize(40, 496, 320, 28);
    slider->SetValue(0.35);
    mManager.AddChild(slider);
    mSliderLabel = Own(new Label(mFont.get()), "slider label");
    mSliderLabel->Resize(376, 500, 130, 20);
    // The text is written by hand to match the starting value 0.35.
    mSliderLabel->SetText("Volume 35%");
    mManager.AddChild(mSliderLabel);
    Checkbox* check = Own(new Checkbox(nullptr, nullptr, ID_CHECKBOX, this), "check box");
    check->Resize(540, 500, 20, 20);
    mManager.AddChild(check);
    mCheckLabel = Own(new Label(mFont.get()), "check box label");
    mCheckLabel->Resize(570, 500, 120, 20);
    // Matches the text that CheckboxToggled writes for false.
    mCheckLabel->SetText("Sound off");
    mManager.AddChild(mCheckLabel);

    // Text fields: one to copy from, one to paste into, a password field.
    EditWidget* edit = Own(new EditWidget(ID_EDIT, this), "text field");
    edit->SetFont(mFont.get());
    edit->Resize(40, 570, 300, 28);
    edit->SetText("Copy me, then paste");
    mManager.AddChild(edit);
    EditWidget* paste = Own(new EditWidget(ID_EDIT_PASTE, this), "paste field");
    paste->SetFont(mFont.get());
    paste->Resize(360, 570, 300, 28);
    mManager.AddChild(paste);
    EditWidget* password = Own(new EditWidget(ID_EDIT_PASSWORD, this), "password field");
    password->SetFont(mFont.get());
    password->mPasswordChar = '*';
    password->mMaxChars = 16;
    password->Resize(680, 570, 180, 28);
    mManager.AddChild(password);
    // Tab order is a ring, edit → paste → password → edit, and the previous links run the same
    // ring backwards.
    edit->mTabNext = paste;
    paste->mTabNext = password;
    password->mTabNext = edit;
    edit->mTabPrev = password;
    paste->mTabPrev = edit;
    password->mTabPrev = paste;
    Label* editNote = Own(new Label(mSmallFont.get()), "note");
    editNote->SetText("Tab: next field");
    editNote->Resize(872, 574, 128, 20);
    mManager.AddChild(editNote);

    // A list with a linked scroll bar (both top-level).
    mList = Own(new ListWidget(ID_LIST, mFont.get(), this), "list");
    // The bar is built with the list. Its own up and down buttons are named so that traces can say
    // which one was hit.
    ScrollbarWidget* bar = Own(new ScrollbarWidget(ID_SCROLLBAR, mList), "scroll bar");
    mNames[bar->mUpButton] = "scroll bar up";
    mNames[bar->mDownButton] = "scroll bar down";
    mList->mScrollbar = bar;
    const char* lines[] = {"Ashgrove",   "Brinmoor",    "Caldera Rise",  "Dunmere",
                           "Eastwatch",  "Fallowby",    "Glimmerdeep",   "Harrowgate",
                           "Ironvale",   "Juniper Row", "Kestrel Point", "Lanternfall",
                           "Mossbridge", "Northspire"};
    for (const char* line : lines)
        mList->AddLine(line, false);
    mList->SetColorAt(ListWidget::COLOR_BKG, Color(250, 248, 240));
    mList->SetColorAt(ListWidget::COLOR_OUTLINE, Color(40, 40, 40));
    // The list spans x 792–974 and the bar starts at 974, so the two sit side by side at the same
    // height.
    mList->Resize(792, 96, 182, 220);
    bar->ResizeScrollbar(974, 96, 18, 220);
    mManager.AddChild(mList);
    mManager.AddChild(bar);

    // The trace is added last, so it is drawn above the rest of page one. ShowPage adds it last on
    // page two as well.
    mTrace = Own(new TracePanel(mMonoFont.get()), "trace");
    mTrace->Resize(30, 638, 964, 112);
    mManager.AddChild(mTrace);
    // The engine page reports through this demo's Trace. Its widget names are merged in so NameOf
    // can name them. Its widgets join the manager only when ShowPage(2) runs.
    mEnginePage.reset(new EnginePage(mDisplay, mTitleFont.get(), mFont.get(), mSmallFont.get(),
                                     [this](const std::string& line) { Trace(line); }));
    for (const auto& name : mEnginePage->Names())
        mNames[name.first] = name.second;

    // Nineteen widgets are added above, with the engine page's widgets not yet among them.
    Trace("ready: " + std::to_string(mManager.mChildren.size()) + " top-level widgets");
    // Restarting the clock here keeps the time spent building from being owed as updates.
    mLastTick = TimeMs();
    return true;
}

void Demo::OpenDialog()
{
    if (mDialogs.count(kDialogId))
        return;
    Dialog* d = new Dialog(mPictures->dialogFrame.get(), mPictures->dialogButton.get(), kDialogId,
                           true, "Leave the workshop?",
                           "The lamps are still lit and the ^F0C060^brass engine^oldclr^ hums "
                           "on its bench. Everything below this box is out of reach until you "
                           "answer: clicks there go nowhere.",
                           "", Dialog::BUTTONS_YES_NO);
    // Zero background insets, plus a 40-pixel side inset for the buttons.
    d->mBackgroundInsets = Margins{0, 0, 0, 0};
    d->mButtonSideInset = 40;
    d->SetColorAt(Dialog::COLOR_LINES, Color(226, 230, 240));
    d->SetColorAt(Dialog::COLOR_HEADER, Color(244, 214, 140));
    d->SetColorAt(Dialog::COLOR_BUTTON_TEXT_HILITE, Color(255, 240, 170));
    mNames[d] = "dialog";
    mNames[d->mYesButton] = "dialog YES";
    mNames[d->mNoButton] = "dialog NO";
    // Sized and placed as the application attaches dialogs.
    const int width = kWidth / 2;
    // Half the window wide and centred horizontally: for a window W wide, x is W/4. The top sits a
    // fifth of the way down, and the height is measured for that width.
    d->Resize((kWidth - width) / 2, kHeight / 5, width, d->MeasureHeight(width));
    // Registered before it is pushed as modal, so CloseDialogById can find it as soon as a button
    // answers.
    mDialogs[kDialogId] = d;
    mManager.AddChild(d);
    mManager.PushModalDefault(d);
    Trace("dialog " + std::to_string(kDialogId) + " opened, modal");
}

void Demo::ShowPage(int page)
{
    // Turning to the shown page does nothing. While a dialog is open the page is refused, so the
    // dialog is never taken off the screen behind it.
    if (page == mPage)
        return;
    if (!mDialogs.empty())
    {
        Trace("the page stays while a dialog is up");
        return;
    }
    // The children are copied first because RemoveChild changes mChildren while the loop runs.
    const std::vector<Widget*> shown(mManager.mChildren.begin(), mManager.mChildren.end());
    for (Widget* w : shown)
        mManager.RemoveChild(w);
    if (page == 2)
    {
        // Page one's widgets are remembered in their current order, trace included. Going back
        // re-adds them in that same order.
        mPageOne = shown;
        for (Widget* w : mEnginePage->Widgets())
            mManager.AddChild(w);
        mManager.AddChild(mTrace);
        mEnginePage->Shown();
    }
    else
    {
        for (Widget* w : mPageOne)
            mManager.AddChild(w);
        mPageOne.clear();
    }
    mPage = page;
    // Clearing the last hover lets the next mouse message trace whatever lies under the mouse on
    // the new page.
    mLastOver = nullptr;
    Trace(page == 2 ? "page 2: engine buttons" : "page 1: the toolkit");
}

void Demo::Dispatch(const MessageRecord& r)
{
    WidgetManager& m = mManager;
    const uint32_t msg = r.message;
    if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONUP)
    {
        // Positions sit in the low and high words of lParam as signed values, so positions left of
        // or above the window stay negative.
        int x = SignedLowWord(uintptr_t(r.lParam));
        int y = SignedHighWord(uintptr_t(r.lParam));
        m.MapMouseCoords(&x, &y);
        // A move is traced as a drag only while a widget holds the mouse with a button down.
        if (msg == WM_MOUSEMOVE && m.mCaptureWidget && m.mCaptureButtons)
            Trace("drag (" + std::to_string(x) + "," + std::to_string(y) + ") -> " +
                  NameOf(m.mCaptureWidget));
        // Every mouse record moves the pointer first, so hover state is current before a press or
        // release is handled.
        m.MouseMotion(x, y);
        // Left gives 1, left double-click 2, right −1, right double-click −2, middle 3. A plain
        // move keeps 0 and only moves the pointer.
        int count = 0;
        bool down = true;
        switch (msg)
        {
        case WM_LBUTTONDOWN:
            count = 1;
            break;
        case WM_LBUTTONDBLCLK:
            count = 2;
            break;
        case WM_RBUTTONDOWN:
            count = -1;
            break;
        case WM_RBUTTONDBLCLK:
            count = -2;
            break;
        case WM_MBUTTONDOWN:
            count = 3;
            break;
        case WM_LBUTTONUP:
            count = 1, down = false;
            break;
        case WM_RBUTTONUP:
            count = -1, down = false;
            break;
        case WM_MBUTTONUP:
            count = 3, down = false;
            break;
        default:
            break;
        }
        const std::string at = " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        // The widget that gets a press: the one holding the mouse, else the
        // one under it; a release goes to the one holding the mouse.
        if (count && down)
        {
            Widget* target =
                m.mCaptureWidget ? m.mCaptureWidget : m.FindWidgetAt(x, y, nullptr, nullptr);
            // The suffix explains a press that reaches nothing: the widget is disabled, or nothing
            // was hit while a modal dialog is up.
            const char* why = target && target->mDisabled ? " (disabled: nothing)"
                              : !target && m.mModalWidget ? " (a modal dialog is up)"
                                                          : "";
            Trace("mouse down " + std::to_string(count) + at + " -> " + NameOf(target) + why);
            // The window takes capture before the press, so a drag that leaves the window keeps
            // sending moves.
            mWindow->SetCapture(true);
            m.MouseDown(x, y, count);
        }
        else if (count)
        {
            Trace("mouse up " + std::to_string(count) + at + " -> " + NameOf(m.mCaptureWidget));
            // The window lets go only when no button but this one is held. With left alone held, a
            // left release masks to 0 and frees it. With left and right held, the right bit
            // remains and capture stays.
            if ((m.mCaptureButtons & ~ClickCountButtonBit(count)) == 0)
                mWindow->SetCapture(false);
            m.MouseUp(x, y, count);
        }
        // A hover change is traced once, when it happens.
        if (m.mOverWidget != mLastOver)
        {
            Trace("hover -> " + NameOf(m.mOverWidget));
            mLastOver = m.mOverWidget;
        }
        return;
    }
    // Escape closes the demo, unless a modal dialog is up to take it.
    if (msg == WM_KEYDOWN && r.wParam == uintptr_t(VK_ESCAPE) && !m.mModalWidget)
    {
        Trace("escape: closing");
        mQuit = true;
        return;
    }
    // Page Down and Page Up turn the page; the widgets never see them.
    if ((msg == WM_KEYDOWN || msg == WM_KEYUP) &&
        (r.wParam == uintptr_t(VK_NEXT) || r.wParam == uintptr_t(VK_PRIOR)))
    {
        if (msg == WM_KEYDOWN)
            ShowPage(r.wParam == uintptr_t(VK_NEXT) ? 2 : 1);
        return;
    }
    switch (msg)
    {
    case WM_MOUSEWHEEL:
        // The wheel delta is the signed high word of wParam, in WHEEL_DELTA steps: 120 gives 1,
        // −240 gives −2, and anything under one step gives 0.
        Trace("wheel " + std::to_string(SignedHighWord(r.wParam) / WHEEL_DELTA) + " -> " +
              NameOf(m.mFocusWidget));
        m.MouseWheel(SignedHighWord(r.wParam) / WHEEL_DELTA);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Shift and Control still reach the widgets but get no trace line, so Ctrl+C is traced
        // once, by its letter.
        if (r.wParam != uintptr_t(VK_SHIFT) && r.wParam != uintptr_t(VK_CONTROL))
            Trace("key " + std::to_string(r.wParam) + " -> " + NameOf(m.mFocusWidget));
        m.KeyDown(int(r.wParam));
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        m.KeyUp(int(r.wParam));
        break;
    case WM_CHAR:
    {
        // Only the low byte is used. Characters under 32 are traced as their number.
        const unsigned char c = static_cast<unsigned char>(r.wParam & 0xFF);
        Trace((c >= 32 ? "char '" + std::string(1, char(c)) + "'" : "char " + std::to_string(c)) +
              " -> " + NameOf(m.mFocusWidget));
        m.CharTyped(char(c));
        break;
    }
    case WM_ACTIVATEAPP:
        if (r.wParam)
            m.OnAppFocusGained();
        else
        {
            // On losing focus, both the window's capture and the manager's are dropped, so a
            // button held at that moment does not stay captured.
            m.OnAppFocusLost();
            mWindow->SetCapture(false);
            m.ReleaseMouseCapture();
        }
        break;
    case WM_CLOSE:
    case WM_ENDSESSION:
        mQuit = true;
        break;
    default:
        break;
    }
    // The hover after a wheel, key or character is recorded without a trace line, so the next
    // mouse message does not report it as its own change.
    if (msg == WM_MOUSEWHEEL || msg == WM_KEYDOWN || msg == WM_CHAR)
        mLastOver = m.mOverWidget;
}

void Demo::RunUpdate()
{
    // Deferred deletes run after the pass, once no widget code from the pass is still running.
    ++mUpdates;
    mManager.RunUpdatePass();
    FlushDeletes();
    // TakeLeaveRequest clears the request as it reports it, so a single hyperlink click turns back
    // to page one once.
    if (mPage == 2 && mEnginePage->TakeLeaveRequest())
        ShowPage(1);
}

bool Demo::SavePicture(const std::string& name)
{
    std::string path = name;
    // A name not starting with '/' is placed in the shot folder, which is created on each save
    // when it is missing.
    if (!mShotFolder.empty() && !name.empty() && name[0] != '/')
    {
        if (!MakeDirectories(mShotFolder))
        {
            std::fprintf(stderr, "widgetdemo: cannot make the folder %s\n", mShotFolder.c_str());
            return false;
        }
        path = mShotFolder + "/" + name;
    }
    DDImage* screen = mDisplay->GetScreenImage();
    ImageLib::Image out;
    const uint32_t* bits = screen ? screen->GetBits() : nullptr;
    // Saving needs screen bits and a kWidth×kHeight picture. Without either, nothing is written.
    if (!bits || !out.Allocate(kWidth, kHeight))
    {
        std::fprintf(stderr, "widgetdemo: nothing to save for %s\n", path.c_str());
        return false;
    }
    // Alpha is forced to opaque, so 0x00102030 is written as 0xFF102030.
    for (size_t i = 0; i < size_t(kWidth) * size_t(kHeight); ++i)
        out.mBits[i] = bits[i] | 0xFF000000u;
    std::string error;
    if (!ImageLib::WritePng(path, &out, &error))
    {
        std::fprintf(stderr, "widgetdemo: %s\n", error.c_str());
        return false;
    }
    Trace("saved " + path);
    return true;
}

bool Demo::AdvanceStep(bool* updated)
{
    if (updated)
        *updated = false;
    // Returning false ends main's loop.
    if (mQuit)
        return false;
    std::vector<MessageRecord> records;
    mWindow->PollMessages(records);
    for (const MessageRecord& r : records)
    {
        // A script owns the input; only the end of the session gets through.
        if (mScripted && r.message != WM_CLOSE && r.message != WM_ENDSESSION)
            continue;
        Dispatch(r);
    }

    int due = 0;
    if (mScripted)
    {
        // The lines now due, then one update, as fast as they can run.
        mRunner->Step(mUpdates);
        if (mRunner->Finished() || mRunner->Failed())
        {
            // A script that finishes without asking for a screenshot saves "widgetdemo.png" at the
            // end. A save failure turns the run into a failure, and an earlier failure stays one.
            if (!mShotTaken && !mRunner->Failed())
            {
                mManager.RenderDirty();
                mDisplay->Redraw();
                mFailed = !SavePicture("widgetdemo.png") || mFailed;
            }
            mQuit = true;
            return false;
        }
        due = 1;
    }
    else
    {
        // Fixed updates of 10 ms; the time owed is capped.
        const uint32_t now = TimeMs();
        // At most 200 ms is owed, so at most 20 updates run per step. After 37 ms, due is 3 and
        // mLastTick becomes now−7, carrying 7 ms forward. After a 5-second stall, only 20 updates
        // run and the rest is dropped.
        uint32_t owed = std::min<uint32_t>(now - mLastTick, 200);
        due = int(owed / 10);
        mLastTick = now - owed % 10;
    }
    for (int i = 0; i < due; ++i)
        RunUpdate();
    if (updated)
        *updated = due > 0;
    // Only widgets marked dirty are drawn, and the display is redrawn only when something was.
    if (mManager.RenderDirty())
        mDisplay->Redraw();
    // With nothing due, a 2 ms sleep keeps the loop from spinning.
    if (!mScripted && due == 0)
        SleepMs(2);
    return !mQuit;
}

} // namespace

int main(int argc, char** argv)
{
    const char* scriptPath = std::getenv("XE_WIDGETDEMO_SCRIPT");
    // More than one argument, or one beginning with '-', prints the usage line and exits with 2.
    if (argc > 2 || (argc == 2 && argv[1][0] == '-'))
    {
        std::fprintf(stderr, "usage: [XE_WIDGETDEMO_SCRIPT=<file>] widgetdemo [<folder>]\n");
        return 2;
    }
    const std::string shotFolder = argc == 2 ? argv[1] : "";
    std::vector<ScriptStep> script;
    // An empty variable counts as unset. The script is loaded before any window opens, so a bad
    // script fails at once.
    if (scriptPath && *scriptPath)
    {
        std::string error;
        if (!LoadScript(scriptPath, script, &error))
        {
            std::fprintf(stderr, "widgetdemo: %s\n", error.c_str());
            return 2;
        }
    }

    std::string error;
    xetool::ToolDisplay tool(kWidth, kHeight);
    const xetool::ToolDisplay::Status status = tool.Open("Widget demo", error);
    if (status != xetool::ToolDisplay::OPENED)
    {
        // NO_WINDOW adds a prefix before the error text. Any status other than OPENED exits with
        // 1.
        std::fprintf(stderr, "widgetdemo: %s%s\n",
                     status == xetool::ToolDisplay::NO_WINDOW ? "no window: " : "", error.c_str());
        return 1;
    }
    int result = 1;
    {
        // Its pictures live on the display: it goes first.
        Demo demo(&tool.GetWindow(), &tool.Display());
        // The global host is set before Build makes widgets, and cleared before the demo is
        // destroyed at the end of the block.
        SetWidgetAppHost(&demo);
        if (demo.Build())
        {
            if (scriptPath && *scriptPath)
                demo.SetScript(std::move(script), shotFolder);
            // Runs until Escape, a close message or the end of a script.
            while (demo.AdvanceStep(nullptr))
            {
            }
            // A script failure, or a failed end-of-run save, gives exit code 1.
            result = demo.Failed() ? 1 : 0;
        }
        SetWidgetAppHost(nullptr);
    }
    return result;
}
