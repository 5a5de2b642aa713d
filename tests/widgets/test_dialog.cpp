/*
 * Exercises the dialog widget through a Screen fixture that owns a stepping application host, a
 * widget manager mapped one to one onto a 400 x 300 area, an input harness that feeds platform
 * mouse and key messages, and a listener that logs button callbacks. The tests check which buttons
 * each mode creates, where they sit among the manager's top-level widgets, their layout and
 * results, modal blocking and focus return, drag clamping, label colours, height measurement and
 * the blocking run loop. Every case builds a fresh Screen and dismisses its dialog. The dialog is
 * declared after the Screen, so it is destroyed first.
 */
#include "widgets/widget_harness.h"

#include "graphics/xe_font.h"
#include "graphics/xe_memory_image.h"
#include "widgets/xe_dialog.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget_app_host.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace FrameworkX;
using platform::WM_LBUTTONDBLCLK;
using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSEMOVE;
using xetest::FixedFont;
using xetest::LoggingWidget;
using xetest::WidgetInputHarness;

namespace
{

// Turns each callback into "pressed <dialog> <button>" or "clicked <dialog> <button>", so a test
// can check the order and ids of both notifications in one vector.
class RecordingDialogListener : public DialogListener
{
public:
    std::vector<std::string> mLog;
    void DialogButtonPressed(int dialogId, int buttonId) override
    {
        mLog.push_back("pressed " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
    void DialogButtonClicked(int dialogId, int buttonId) override
    {
        mLog.push_back("clicked " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
};

// A host whose main loop step runs a callback; it stops after mStepLimit.
class SteppingHost : public DefaultWidgetAppHost
{
public:
    std::function<void(int step)> mOnStep;
    int mSteps = 0;
    int mStepLimit = 100;
    // Each call counts a step, reports an update and passes the 1-based step to mOnStep. It then
    // returns whether the loop may go on: with mStepLimit 10, the tenth call returns false, which
    // is why the unanswered RunUntilAnswered case ends after 10 steps.
    bool AdvanceStep(bool* updated) override
    {
        ++mSteps;
        if (updated)
            *updated = true;
        if (mOnStep)
            mOnStep(mSteps);
        return mSteps < mStepLimit;
    }
};

// A 400 x 300 screen.
class Screen
{
public:
    // mManager is built from &mHost and mInput from mManager. This works because the fields are
    // declared in that order and so are constructed in it; reordering them would pass unbuilt
    // objects.
    Screen() : mManager(&mHost), mInput(mManager)
    {
        mManager.SetCoordinateMapping(Rect(0, 0, 400, 300), Rect(0, 0, 400, 300));
    }
    ~Screen() { mManager.RemoveAllChildren(false, false); }

    // Attaches the dialog at (100, 50), 200 x 150, as the application does.
    void Attach(Dialog& d)
    {
        // The listener is set before the dialog is added. A modal dialog is also pushed as the
        // manager's modal widget, which is what blocks input below it in the modal test.
        d.mDialogListener = &mListener;
        d.Resize(100, 50, 200, 150);
        mManager.AddChild(&d);
        if (d.IsModal())
            mManager.PushModalDefault(&d);
    }
    // Nothing when it is not attached (any more).
    void Dismiss(Dialog& d)
    {
        // A null mManager marks a detached dialog, so a second Dismiss does nothing. The
        // RunUntilAnswered cases rely on this after their step callback has already removed the
        // dialog.
        if (!d.mManager)
            return;
        mManager.RemoveChild(&d);
        mManager.PopModal(&d);
    }
    void Click(int x, int y, uint32_t down = WM_LBUTTONDOWN)
    {
        mInput.Feed(WidgetInputHarness::Mouse(down, x, y));
        mInput.Feed(WidgetInputHarness::Mouse(WM_LBUTTONUP, x, y));
    }
    // Clicks the widget's centre in screen coordinates: for a yes button at (124, 152), 72 x 24,
    // that is (160, 164).
    void ClickCentre(Widget* w) { Click(w->mX + w->mWidth / 2, w->mY + w->mHeight / 2); }

    SteppingHost mHost;
    WidgetManager mManager;
    WidgetInputHarness mInput;
    RecordingDialogListener mListener;
};

// Joins the labels of whichever of the yes and no buttons exist with "|"; the result is empty when
// the mode made neither.
std::string Labels(Dialog& d)
{
    std::string s;
    for (DialogButton* b : {d.mYesButton, d.mNoButton})
        if (b)
            s += (s.empty() ? "" : "|") + b->mLabel;
    return s;
}

TEST(Dialog, ButtonsReachTheListenerAndLayOut)
{
    struct Case
    {
        int mode;
        const char* labels;
        bool clickNo;
        Rect yesBounds;
        std::vector<std::string> log;
        int result;
    };
    // The bounds follow from the 200 x 150 dialog at (100, 50) with 24-pixel insets. Buttons start
    // at 100 + 24 = 124 and at y 200 - 24 - 24 = 152. One button spans the inner width of 152; two
    // take 72 each with 8 between, so no starts at 124 + 72 + 8 = 204. Mode 0 makes no button, so
    // nothing is logged and mResult stays INT_MAX.
    const Case cases[] = {
        {1, "YES|NO", true, Rect(124, 152, 72, 24), {"pressed 5 1001", "clicked 5 1001"}, 1001},
        {2, "OK|CANCEL", false, Rect(124, 152, 72, 24), {"pressed 5 1000", "clicked 5 1000"}, 1000},
        // One full-width button labelled with the footer.
        {3, "Close", false, Rect(124, 152, 152, 24), {"pressed 5 1000", "clicked 5 1000"}, 1000},
        {0, "", false, Rect(), {}, INT_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Screen s;
        Dialog d(nullptr, nullptr, 5, true, "Title", "Body text", "Close", c.mode);
        s.Attach(d);
        EXPECT_EQ(Labels(d), c.labels);
        // The buttons are top-level widgets just above the dialog.
        std::vector<Widget*> expected{&d};
        for (DialogButton* b : {d.mYesButton, d.mNoButton})
            if (b)
                expected.push_back(b);
        // Comparing mChildren as a vector checks both order and count: the dialog first, then yes,
        // then no.
        EXPECT_EQ(std::vector<Widget*>(s.mManager.mChildren.begin(), s.mManager.mChildren.end()),
                  expected);
        if (d.mYesButton)
        {
            EXPECT_EQ(d.mYesButton->GetBounds(), c.yesBounds);
            if (d.mNoButton)
            {
                EXPECT_EQ(d.mNoButton->mX, 204);
            }
            s.ClickCentre(c.clickNo ? d.mNoButton : d.mYesButton);
        }
        EXPECT_EQ(s.mListener.mLog, c.log);
        EXPECT_EQ(d.mResult, c.result);
        // Other ids are ignored.
        d.ButtonClicked(7);
        EXPECT_EQ(d.mResult, c.result);
        s.Dismiss(d);
        // Only the dialog was removed, yet the manager is empty, so removing the dialog also takes
        // out its buttons.
        EXPECT_TRUE(s.mManager.mChildren.empty());
    }
}

TEST(Dialog, ModalDialogBlocksBelowAndGivesFocusBack)
{
    Screen s;
    std::vector<std::string> log;
    LoggingWidget field(&log, "field", 10, 10, 60, 20);
    field.mWantsFocus = true;
    s.mManager.AddChild(&field);
    // (20, 20) lies inside the field at (10, 10), 60 x 20, so this click focuses it before the
    // dialog opens.
    s.Click(20, 20);
    ASSERT_TRUE(field.mHasFocus);
    log.clear();

    Dialog d(nullptr, nullptr, 9, true, "Sure?", "", "", Dialog::BUTTONS_YES_NO);
    s.Attach(d);
    EXPECT_FALSE(field.mHasFocus);
    // Clicks and keys below the dialog reach nothing.
    s.Click(20, 20);
    s.mInput.Feed(WidgetInputHarness::Char('a'));
    // Only the leave and blur from the dialog opening are logged; neither the click nor the 'a'
    // reached the field.
    EXPECT_EQ(log, (std::vector<std::string>{"field leave", "field blur"}));

    s.ClickCentre(d.mYesButton);
    EXPECT_EQ(d.mResult, Dialog::ID_YES);
    s.Dismiss(d);
    // Popping the modal dialog gives focus back to the widget that had it.
    EXPECT_TRUE(field.mHasFocus);
    s.Click(20, 20);
    // The field receives the click in its own coordinates: (20, 20) minus its origin (10, 10)
    // gives 10,10.
    EXPECT_EQ(log.back(), "field up 10,10 1");
    s.mManager.RemoveChild(&field);
}

TEST(Dialog, DragIsClampedToTheScreen)
{
    struct Case
    {
        const char* name;
        int toX, toY; // mouse position on the screen after the press at (150, 70)
        int x, y;     // where the dialog ends
        int grabX, grabY;
    };
    // The dialog starts at (100, 50), 200 x 150, grabbed at (50, 20).
    const Case cases[] = {
        {"inside", 170, 90, 120, 70, 50, 20},      {"far left", -200, 70, -8, 50, 8, 20},
        {"far right", 600, 70, 208, 50, 191, 20},  {"far up", 150, -300, 100, -8, 50, 8},
        {"far down", 150, 500, 100, 158, 50, 141},
    };
    // The press at (150, 70) grabs the dialog 50, 20 from its corner. The expectations fit a
    // dialog allowed 8 pixels past each screen edge, with the grab recomputed from a pointer kept
    // on screen. Far right ends at x 208 (right edge 408) with grab 399 - 208 = 191, and far left
    // ends at -8 with grab 8. The vertical cases do the same against 300, giving 158 and 299 - 158
    // = 141.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Screen s;
        Dialog d(nullptr, nullptr, 3, false, "Drag me", "", "", 0);
        s.Attach(d);
        s.mInput.Feed(WidgetInputHarness::Mouse(WM_LBUTTONDOWN, 150, 70));
        EXPECT_EQ(s.mHost.mCursor, CURSOR_DRAGGING);
        s.mInput.Feed(WidgetInputHarness::Mouse(WM_MOUSEMOVE, c.toX, c.toY));
        EXPECT_EQ(d.mX, c.x);
        EXPECT_EQ(d.mY, c.y);
        EXPECT_EQ(d.mDragGrabX, c.grabX);
        EXPECT_EQ(d.mDragGrabY, c.grabY);
        s.mInput.Feed(WidgetInputHarness::Mouse(WM_LBUTTONUP, c.toX, c.toY));
        EXPECT_FALSE(d.mDragging);
        EXPECT_EQ(s.mHost.mCursor, CURSOR_POINTER);
        s.Dismiss(d);
    }
    {
        SCOPED_TRACE("the buttons follow, a double click starts no drag");
        Screen s;
        Dialog d(nullptr, nullptr, 3, false, "", "", "OK", Dialog::BUTTONS_FOOTER);
        s.Attach(d);
        s.mInput.Feed(WidgetInputHarness::Mouse(WM_LBUTTONDOWN, 150, 70));
        s.mInput.Feed(WidgetInputHarness::Mouse(WM_MOUSEMOVE, 160, 80));
        s.mInput.Feed(WidgetInputHarness::Mouse(WM_LBUTTONUP, 160, 80));
        // The drag moved the dialog 10 to the right, to x 110, and its yes button kept its
        // 24-pixel inset.
        EXPECT_EQ(d.mYesButton->mX, 110 + 24);
        s.mInput.Feed(WidgetInputHarness::Mouse(WM_LBUTTONDBLCLK, 160, 80));
        EXPECT_FALSE(d.mDragging);
        // Because the double click started no drag, moving the pointer leaves the dialog at 110.
        s.mInput.Feed(WidgetInputHarness::Mouse(WM_MOUSEMOVE, 200, 80));
        EXPECT_EQ(d.mX, 110);
        s.Dismiss(d);
    }
}

TEST(Dialog, LabelColoursStayWithTheirDialog)
{
    MemoryImage buttonImage;
    buttonImage.Allocate(60, 30);
    const Color black(0, 0, 0), white(255, 255, 255), red(255, 0, 0), green(0, 255, 0);
    // Without a button image the labels go black, on that dialog only.
    Dialog plain(nullptr, nullptr, 1, true, "", "", "", Dialog::BUTTONS_YES_NO);
    Dialog imaged(nullptr, &buttonImage, 2, true, "", "", "", Dialog::BUTTONS_YES_NO);
    Dialog later(nullptr, &buttonImage, 3, true, "", "", "", Dialog::BUTTONS_YES_NO);
    // Button height comes from the button image when one is given (30 from the 60 x 30 image) and
    // is 24 otherwise. Label colours split the same way: black without an image, white with one.
    EXPECT_EQ(plain.mButtonHeight, 24);
    EXPECT_EQ(imaged.mButtonHeight, 30);
    for (DialogButton* b : {plain.mYesButton, plain.mNoButton})
        EXPECT_EQ(b->GetColorAt(0), black);
    for (Dialog* d : {&imaged, &later})
        for (DialogButton* b : {d->mYesButton, d->mNoButton})
        {
            EXPECT_EQ(b->GetColorAt(0), white);
            EXPECT_EQ(b->GetColorAt(1), white);
        }
    // Colours set on a dialog reach its own buttons only: text goes to each button's colour 0 and
    // highlighted text to colour 1.
    plain.SetColorAt(Dialog::COLOR_BUTTON_TEXT, red);
    plain.SetColorAt(Dialog::COLOR_BUTTON_TEXT_HILITE, green);
    for (DialogButton* b : {plain.mYesButton, plain.mNoButton})
    {
        EXPECT_EQ(b->GetColorAt(0), red);
        EXPECT_EQ(b->GetColorAt(1), green);
    }
    EXPECT_EQ(imaged.mYesButton->GetColorAt(0), white);
    EXPECT_EQ(imaged.GetColorAt(Dialog::COLOR_BUTTON_TEXT), white);
}

TEST(Dialog, MeasureHeight)
{
    struct Case
    {
        const char* header;
        const char* footer;
        int mode;
        int height;
    };
    // Insets 24 on each side: 48; the fixed font is 16 high and spaced.
    const Case cases[] = {
        {"", "", 0, 48},
        {"Title", "", 0, 48 + 16},
        {"", "Footer", 0, 48 + 16},
        {"", "Footer", Dialog::BUTTONS_FOOTER, 48 + 24 + 8},
        {"Title", "Footer", Dialog::BUTTONS_FOOTER, 48 + 16 + 8 + 24 + 8},
        {"Title", "Footer", Dialog::BUTTONS_YES_NO, 48 + 16 + 8 + 16 + 8 + 24 + 8},
    };
    FixedFont font;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.header) + "/" + c.footer + "/" + std::to_string(c.mode));
        Dialog d(nullptr, nullptr, 1, false, c.header, "", c.footer, c.mode);
        // Fonts are set before measuring so the fixed font's 16-pixel lines count; the font
        // outlives every dialog in the loop. Expected heights add 16 per text line and 24 per
        // button row to the 48 of insets, with 8 gaps. For example, title, footer and yes/no give
        // 48 + 16 + 8 + 16 + 8 + 24 + 8 = 128.
        d.UseTitleFont(&font);
        d.UseBodyFont(&font);
        EXPECT_EQ(d.MeasureHeight(300), c.height);
    }
}

TEST(Dialog, RunUntilAnswered)
{
    struct Case
    {
        const char* name;
        bool autoKill;
        int clickAt;  // step at which the yes button is clicked; 0 never
        int removeAt; // step at which the dialog is removed; 0 never
        int result;
        int steps;
        std::vector<int> closed;
    };
    const Case cases[] = {
        {"answered, closed", true, 3, 0, 1000, 3, {4}},
        {"answered, left open", false, 3, 0, 1000, 3, {}},
        {"the application stops", false, 0, 0, INT_MAX, 10, {}},
        {"the dialog is removed", true, 0, 2, INT_MAX, 2, {4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Screen s;
        s.mHost.mStepLimit = 10;
        Dialog d(nullptr, nullptr, 4, true, "Wait", "", "", Dialog::BUTTONS_OK_CANCEL);
        s.Attach(d);
        s.mHost.mOnStep = [&](int step)
        {
            // Each step runs an update pass, as a main loop would, before any click or removal
            // scheduled for it.
            s.mManager.RunUpdatePass();
            if (step == c.clickAt)
                s.ClickCentre(d.mYesButton);
            if (step == c.removeAt)
                s.Dismiss(d);
        };
        // The call returns the clicked result (1000 here) or INT_MAX. The step counts show that it
        // returns on the step of the click or the removal, or when the host stops the loop.
        EXPECT_EQ(d.RunUntilAnswered(c.autoKill), c.result);
        EXPECT_EQ(s.mHost.mSteps, c.steps);
        // With autoKill, the host records dialog id 4 as closed, both after an answer and after
        // removal; without it, nothing is recorded.
        EXPECT_EQ(s.mHost.mClosedDialogs, c.closed);
        s.Dismiss(d);
    }
}

} // namespace
