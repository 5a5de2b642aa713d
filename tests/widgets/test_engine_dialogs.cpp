// The game's message box and text prompt on a 1024 x 768 screen: buttons by
// kind, their labels, colours and layout, the prompt's size and field, Enter,
// and the darkened screen behind both.

#include "widgets/widget_harness.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "widgets/xe_edit_widget.h"
#include "widgets/xe_engine_dialogs.h"
#include "widgets/xe_widget_app_host.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace FrameworkX;
using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using xetest::FixedFont;
using xetest::WidgetInputHarness;

namespace
{

class RecordingDialogListener : public DialogListener
{
public:
    std::vector<std::string> mLog;
    void DialogButtonClicked(int dialogId, int buttonId) override
    {
        mLog.push_back(std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
};

// The game's side: palette entry n is (n, 2n, 3n); strings "<key> text".
class Screen : public XeDialogHost
{
public:
    Screen() : mManager(&mHost), mInput(mManager)
    {
        mManager.SetCoordinateMapping(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
        // Three 30 x 24 cels.
        mButtonImage.Allocate(90, 24);
        mButtonImage.mCols = 3;
        mBoxImage.Allocate(60, 60);
    }
    ~Screen() { mManager.RemoveAllChildren(false, false); }

    Color DialogPaletteColor(int n) override { return Color(n, 2 * n, 3 * n); }
    std::string DialogString(const std::string& key) override
    {
        const auto it = mStrings.find(key);
        return it == mStrings.end() ? "" : it->second;
    }
    int DialogScreenWidth() override { return 1024; }
    int DialogScreenHeight() override { return 768; }
    WidgetManager* DialogWidgetManager() override { return &mManager; }

    void Attach(Dialog& d)
    {
        d.mDialogListener = &mListener;
        mManager.AddChild(&d);
        mManager.PushModalDefault(&d);
    }
    void Click(Widget* w)
    {
        const Point at = w->GetScreenPos();
        const int x = at.mX + w->mWidth / 2;
        const int y = at.mY + w->mHeight / 2;
        mInput.Feed(WidgetInputHarness::Mouse(WM_LBUTTONDOWN, x, y));
        mInput.Feed(WidgetInputHarness::Mouse(WM_LBUTTONUP, x, y));
    }

    std::map<std::string, std::string> mStrings{{"MV_INTF_YES", "Yes"},
                                                {"MV_INTF_NO", "No"},
                                                {"MV_INTF_CANCEL", "Cancel"},
                                                {"MV_INTF_OK", "Okay"}};
    DefaultWidgetAppHost mHost;
    WidgetManager mManager;
    WidgetInputHarness mInput;
    RecordingDialogListener mListener;
    MemoryImage mButtonImage;
    MemoryImage mBoxImage;
    FixedFont mFont;
    // Deleted after the destructor has taken them off the screen.
    std::vector<std::unique_ptr<Dialog>> mDialogs;

    template <class T> T* Own(T* dialog)
    {
        mDialogs.emplace_back(dialog);
        return dialog;
    }
};

XeThreeWayDialog* MakeThreeWay(Screen& s, int kind, const std::string& body = "Body")
{
    return s.Own(new XeThreeWayDialog(&s.mBoxImage, &s.mButtonImage, &s.mFont, &s.mFont, &s.mFont,
                                      &s, 4, "Header", body, kind));
}

TEST(ThreeWayDialog, ButtonKindsLabelsColoursAndAnswers)
{
    struct Case
    {
        int kind;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {0, {"Yes", "No"}},
        {1, {"Yes", "No", "Cancel"}},
        {2, {"Yes"}},
        {7, {"Yes"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Screen s;
        XeThreeWayDialog* d = MakeThreeWay(s, c.kind);
        std::vector<std::string> labels;
        for (int i = 0; i < 3; ++i)
        {
            DialogButton* b = d->mButtons[i];
            if (!b)
                continue;
            labels.push_back(b->mLabel);
            EXPECT_EQ(b->mId, 1000 + i);
            // Children of the dialog, drawn from the button picture's cels.
            EXPECT_EQ(b->mParent, d);
            EXPECT_EQ(b->mOverCel, Rect(30, 0, 30, 24));
            EXPECT_EQ(b->GetColorAt(ButtonWidget::COLOR_LABEL), Color(6, 12, 18));
            EXPECT_EQ(b->GetColorAt(ButtonWidget::COLOR_LABEL_HILITE), Color(7, 14, 21));
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(d->GetColorAt(Dialog::COLOR_LINES), Color(2, 4, 6));
        EXPECT_EQ(d->GetColorAt(Dialog::COLOR_HEADER), Color(5, 10, 15));
        EXPECT_EQ(d->mButtonHeight, 24);
        EXPECT_TRUE(d->IsModal());
        // No framework buttons.
        EXPECT_EQ(d->mYesButton, nullptr);

        // The last button answers through the listener, whatever its id.
        d->Resize(312, 200, 400, d->MeasureHeight(400));
        s.Attach(*d);
        s.Click(d->mButtons[c.labels.size() - 1]);
        const int id = 1000 + int(c.labels.size()) - 1;
        EXPECT_EQ(s.mListener.mLog, std::vector<std::string>{"4 " + std::to_string(id)});
        EXPECT_EQ(d->mResult, id);
    }
}

TEST(ThreeWayDialog, SetButtonLabelsKeepsWhatIsEmptyOrMissing)
{
    Screen s;
    XeThreeWayDialog* one = MakeThreeWay(s, 2);
    one->SetButtonLabels("OK", "", "Never");
    EXPECT_EQ(one->mButtons[0]->mLabel, "OK");
    EXPECT_EQ(one->mButtons[1], nullptr);

    XeThreeWayDialog* three = MakeThreeWay(s, 1);
    three->SetButtonLabels("", "Nope", "");
    EXPECT_EQ(three->mButtons[0]->mLabel, "Yes");
    EXPECT_EQ(three->mButtons[1]->mLabel, "Nope");
    EXPECT_EQ(three->mButtons[2]->mLabel, "Cancel");
}

TEST(ThreeWayDialog, ButtonLayout)
{
    // 400 wide: 322 inside the 39-pixel side insets; buttons 24 high.
    struct Case
    {
        int kind;
        std::vector<Rect> bounds; // in the dialog, for a 300-pixel height
    };
    const Case cases[] = {
        // Labels of 40 and 90 pixels: each max(108, (322 - 8) / 2) = 157.
        {0, {Rect(39, 232, 157, 24), Rect(204, 232, 157, 24)}},
        // The cancel row under the pair, centred, as wide as the pair.
        {1, {Rect(39, 202, 157, 24), Rect(204, 202, 157, 24), Rect(39, 232, 322, 24)}},
        {2, {Rect(121, 232, 157, 24)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Screen s;
        s.mStrings["MV_INTF_YES"] = "Yes!";     // 40
        s.mStrings["MV_INTF_NO"] = "Not today"; // 90
        XeThreeWayDialog* d = MakeThreeWay(s, c.kind);
        d->Resize(312, 100, 400, 300);
        std::vector<Rect> bounds;
        for (DialogButton* b : d->mButtons)
            if (b)
                bounds.push_back(b->GetBounds());
        EXPECT_EQ(bounds, c.bounds);
    }

    // A cancel label wider than the pair sets the row's width.
    Screen s;
    s.mStrings["MV_INTF_CANCEL"] = std::string(34, 'c'); // 340 + 18
    XeThreeWayDialog* d = MakeThreeWay(s, 1);
    d->Resize(0, 0, 400, 300);
    EXPECT_EQ(d->mButtons[2]->GetBounds(), Rect(21, 232, 358, 24));
}

TEST(ThreeWayDialog, MeasuredHeight)
{
    Screen s;
    XeThreeWayDialog* two = MakeThreeWay(s, 0, "x");
    XeThreeWayDialog* three = MakeThreeWay(s, 1, "x");
    // Insets 29 + 44, header 16, space 82 - 16, one body line 16, buttons.
    EXPECT_EQ(two->MeasureHeight(400), 29 + 44 + 16 + 66 + 16 + 8 + 24 + 8);
    // The cancel row adds a row of its own.
    EXPECT_EQ(three->MeasureHeight(400) - two->MeasureHeight(400), 8 + 24 + 8);
    // The body may use the whole inner width: 320 pixels of text in 322 stay
    // on one line.
    XeThreeWayDialog* full = MakeThreeWay(s, 0, "xxxxxxx xxxxxxx xxxxxxx xxxxxxxx");
    EXPECT_EQ(full->MeasureHeight(400), two->MeasureHeight(400));
}

// The screen's pixel at (x, y) after drawing the dialog over white.
uint32_t PixelAfterDraw(Dialog& d, int x, int y)
{
    MemoryImage screen;
    screen.Allocate(1024, 768);
    std::fill(screen.GetBits(), screen.GetBits() + 1024 * 768, 0xFFFFFFFFu);
    {
        Graphics g(&screen);
        g.Translate(d.mX, d.mY);
        d.Draw(&g);
    }
    return screen.GetBits()[y * 1024 + x] & 0xFFFFFF;
}

TEST(EngineDialogs, BackdropDarkensTheWholeScreen)
{
    Screen s;
    XeThreeWayDialog* d = MakeThreeWay(s, 2);
    d->Resize(312, 200, 400, 300);
    EXPECT_EQ(PixelAfterDraw(*d, 0, 0), 0xFFFFFFu);

    d->mBackdrop.Start(20);
    auto step = [&](int times)
    {
        for (int i = 0; i < times; ++i)
        {
            d->Update();
            d->UpdateF(1);
        }
    };
    step(10);
    EXPECT_EQ(d->mBackdrop.Alpha(), 80);
    step(10);
    EXPECT_EQ(d->mBackdrop.Alpha(), 160);
    step(5);
    EXPECT_EQ(d->mBackdrop.Alpha(), 160);
    // White under black at 160 of 255, far from the dialog.
    EXPECT_EQ(PixelAfterDraw(*d, 0, 0), 0x5F5F5Fu);
    EXPECT_EQ(PixelAfterDraw(*d, 1023, 767), 0x5F5F5Fu);

    // No updates asked for still takes one.
    XeDialogBackdrop quick;
    quick.Start(0);
    EXPECT_EQ(quick.Alpha(), 0);
    quick.Update();
    EXPECT_EQ(quick.Alpha(), 160);
}

XeEntryDialog* MakeEntry(Screen& s, const std::string& header, EditListener* listener = nullptr)
{
    return s.Own(new XeEntryDialog(&s, &s.mBoxImage, &s.mButtonImage, &s.mFont, &s.mFont, &s.mFont,
                                   Color(1, 1, 1), Color(3, 3, 3), Color(4, 4, 4), header, "", 9,
                                   listener));
}

TEST(EntryDialog, LayoutColoursAndLabels)
{
    struct Case
    {
        std::string header;
        int width;
    };
    const Case cases[] = {
        // The field and the insets; the buttons (8 + 2 x 30) are narrower.
        {"Name", 300 + 78},
        // A 400-pixel header.
        {std::string(40, 'h'), 400 + 300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        Screen s;
        XeEntryDialog* d = MakeEntry(s, c.header);
        d->LayoutDialog();
        // Field: body height 16 + 82 down, 16 + 4 high; the rest below it.
        const int h = 24 + 20 + 44 + 98 + 16;
        EXPECT_EQ(d->GetBounds(), Rect((1024 - c.width) / 2, (768 - h) / 2, c.width, h));
        EXPECT_EQ(d->mEdit->GetBounds(), Rect((c.width - 300) / 2, 98, 300, 20));
        EXPECT_EQ(d->mEdit->mParent, d);
        EXPECT_EQ(d->mEdit->mMaxChars, 16);
        EXPECT_EQ(d->mEdit->GetColorAt(EditWidget::COLOR_BKG), Color(14, 28, 42));
        EXPECT_EQ(d->mEdit->GetColorAt(EditWidget::COLOR_HILITE_TEXT), Color(18, 36, 54));
        EXPECT_EQ(d->GetColorAt(Dialog::COLOR_HEADER), Color(5, 10, 15));
        EXPECT_EQ(d->GetColorAt(Dialog::COLOR_LINES), Color(1, 1, 1));
        EXPECT_EQ(d->mYesButton->mLabel, "Okay");
        EXPECT_EQ(d->mNoButton->mLabel, "Cancel");
        EXPECT_EQ(d->mNoButton->GetColorAt(ButtonWidget::COLOR_LABEL_HILITE), Color(4, 4, 4));
        EXPECT_EQ(d->mYesButton->mDownCel, Rect(60, 0, 30, 24));
    }
}

TEST(EntryDialog, FieldTextFocusAndEnter)
{
    Screen s;
    XeEntryDialog* d = MakeEntry(s, "Name");
    d->LayoutDialog();
    s.Attach(*d);

    // An empty text leaves the field as it is and still focuses it.
    d->mEdit->mString = "kept";
    d->SetEntryText("");
    EXPECT_EQ(d->GetEntryText(), "kept");
    EXPECT_EQ(s.mManager.mFocusWidget, d->mEdit);
    EXPECT_FALSE(d->mEdit->mSelectionAlwaysShown);

    d->SetEntryText("Ash");
    EXPECT_EQ(d->GetEntryText(), "Ash");
    EXPECT_TRUE(d->mEdit->mCaretVisible);
    EXPECT_TRUE(d->mEdit->mSelectionAlwaysShown);
    // All selected: typing replaces it.
    s.mInput.Feed(WidgetInputHarness::Char('B'));
    EXPECT_EQ(d->GetEntryText(), "B");

    // Bytes above 0x7F go in when the application allows them; control
    // characters never do; 16 characters at most.
    const char typed[] = {'\xE9', '\x01', '\x1B', '\x7F'};
    for (char ch : typed)
        s.mInput.Feed(WidgetInputHarness::Char(static_cast<unsigned char>(ch)));
    EXPECT_EQ(d->GetEntryText(), "B\xE9\x7F");
    s.mHost.mExtendedChars = false;
    s.mInput.Feed(WidgetInputHarness::Char(0xE8));
    EXPECT_EQ(d->GetEntryText(), "B\xE9\x7F");
    for (int i = 0; i < 20; ++i)
        s.mInput.Feed(WidgetInputHarness::Char('z'));
    EXPECT_EQ(d->GetEntryText(), "B\xE9\x7F" + std::string(13, 'z'));

    // Enter answers as OK does, without storing a result.
    s.mInput.Feed(WidgetInputHarness::Key(platform::VK_RETURN, true));
    EXPECT_EQ(s.mListener.mLog, std::vector<std::string>{"9 1000"});
    EXPECT_EQ(d->mResult, INT_MAX);
    s.Click(d->mNoButton);
    EXPECT_EQ(s.mListener.mLog, (std::vector<std::string>{"9 1000", "9 1001"}));
}

TEST(EntryDialog, GivenEditListenerHearsEnterInstead)
{
    class Entered : public EditListener
    {
    public:
        void EditTextEntered(int, const std::string& text) override { mText = text; }
        std::string mText;
    } listener;
    Screen s;
    XeEntryDialog* d = MakeEntry(s, "Name", &listener);
    d->LayoutDialog();
    s.Attach(*d);
    d->SetEntryText("Ash");
    s.mInput.Feed(WidgetInputHarness::Key(platform::VK_RETURN, true));
    EXPECT_EQ(listener.mText, "Ash");
    EXPECT_TRUE(s.mListener.mLog.empty());
}

TEST(EntryDialog, BackdropFollowsItsChanger)
{
    Screen s;
    XeEntryDialog* d = MakeEntry(s, "Name");
    d->LayoutDialog();
    EXPECT_EQ(PixelAfterDraw(*d, 0, 0), 0xFFFFFFu);
    d->mBackdrop.Start(4);
    for (int i = 0; i < 2; ++i)
    {
        d->Update();
        d->UpdateF(1);
    }
    EXPECT_EQ(d->mBackdrop.Alpha(), 80);
    // White under black at 80 of 255.
    EXPECT_EQ(PixelAfterDraw(*d, 5, 5), 0xAFAFAFu);
}

} // namespace
