// The builders of the engine dialogs on the test application: what each one
// opens, where, with which labels and listener, the darkening behind it, a
// second dialog of the same id, missing pictures and fonts, and the one a
// script may call.

#include "game_harness.h"

#include "scripting/game/mv_lua.h"
#include "scripting/game/mv_openers.h"
#include "widgets/xe_edit_widget.h"
#include "widgets/xe_engine_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace xetest;

namespace
{

// These are the pictures and fonts every engine dialog needs. Each one is left out in turn by the
// missing-resource test.
const char* const kDialogImages[] = {"MV_IMG_INTF_DIALOG_BOX", "MV_IMG_INTF_DIALOG_BUTTON"};
const char* const kDialogFonts[] = {"MV_FONT_DLG_HEADER", "MV_FONT_DLG_TXT", "MV_FONT_DLG_BUTTON"};

// Records each click as "dialogId buttonId", in order.
class RecordingListener : public FrameworkX::DialogListener
{
public:
    void DialogButtonClicked(int dialogId, int buttonId) override
    {
        mLog.push_back(std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
    std::vector<std::string> mLog;
};

// The fixture registers all dialog pictures and fonts, then loads a string table so button labels
// can be checked by text: OK shows "Fine", Yes "Aye", No "Nay" and Cancel "Back".
class DialogBuilders : public ::testing::Test
{
protected:
    DialogBuilders()
    {
        mHarness.mResources->AddImage(kDialogImages[0], 60, 60);
        mHarness.mResources->AddImage(kDialogImages[1], 90, 24)->mCols = 3;
        for (const char* id : kDialogFonts)
            mHarness.mResources->mFonts[id] = std::make_unique<RecordingFont>();
        EXPECT_TRUE(WriteFileBytes(mHarness.mDir / "strings.xml",
                                   "<ResourceManifest><Resources>"
                                   "<String id=\"MV_INTF_OK\" Value=\"Fine\"/>"
                                   "<String id=\"MV_INTF_YES\" Value=\"Aye\"/>"
                                   "<String id=\"MV_INTF_NO\" Value=\"Nay\"/>"
                                   "<String id=\"MV_INTF_CANCEL\" Value=\"Back\"/>"
                                   "</Resources></ResourceManifest>"));
        App().mDataManager.LoadStrings(mHarness.mDir / "strings.xml");
    }

    ScreenGobj& App() { return *mHarness.mApp; }
    // Only top-level children of the widget manager are searched.
    bool OnScreen(FrameworkX::Widget* w)
    {
        const auto& children = App().mWidgetManager->mChildren;
        return std::find(children.begin(), children.end(), w) != children.end();
    }
    // Null buttons are skipped, so a one-button dialog yields a single label.
    static std::vector<std::string> Labels(XeThreeWayDialog& d)
    {
        std::vector<std::string> out;
        for (FrameworkX::DialogButton* b : d.mButtons)
            if (b)
                out.push_back(b->mLabel);
        return out;
    }

    GameHarness mHarness;
};

TEST_F(DialogBuilders, MessagesAreCentredDarkenAndAnswerTheirListener)
{
    using Builder = XeThreeWayDialog* (*)(XeGobj*, const std::string&, const std::string&, int,
                                          FrameworkX::DialogListener*);
    struct Case
    {
        const char* name;
        Builder build;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"ok", &MakeOkDlg, {"Fine"}},
        {"yes/no", &MakeYesNoDlg, {"Aye", "Nay"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingListener listener;
        XeThreeWayDialog* d = c.build(&App(), "Header", "Body", 7, &listener);
        ASSERT_EQ(App().FindDialog(7), d);
        EXPECT_TRUE(OnScreen(d));
        EXPECT_TRUE(d->IsModal());
        EXPECT_EQ(Labels(*d), c.labels);
        // Messages are 440 wide and centred: x is (1024 - 440) / 2 = 292. The height is the
        // measured text height plus 8, centred the same way on 768.
        const int h = d->MeasureHeight(440) + 8;
        EXPECT_EQ(d->GetBounds(), FrameworkX::Rect(292, (768 - h) / 2, 440, h));

        // The screen darkens to 160 over 20 updates; the fill is not clipped.
        EXPECT_TRUE(d->mBackdrop.mOn);
        EXPECT_FALSE(d->mClip);
        mHarness.Update(10);
        // Alpha rises linearly: halfway through the 20 updates it is 80, which is 8 per update.
        EXPECT_EQ(d->mBackdrop.Alpha(), 80);
        mHarness.Update(10);
        EXPECT_EQ(d->mBackdrop.Alpha(), 160);

        // The listener receives the dialog's id along with the button id.
        d->ButtonClicked(1000);
        EXPECT_EQ(listener.mLog, std::vector<std::string>{"7 1000"});
        // The dialog is closed and an update runs before the next case opens another dialog.
        App().CloseDialogById(7);
        mHarness.Update();
    }
}

TEST_F(DialogBuilders, ASecondDialogOfTheSameIdReplacesTheFirst)
{
    XeThreeWayDialog* first = MakeOkDlg(&App(), "One", "", 3, nullptr);
    XeThreeWayDialog* second = MakeYesNoDlg(&App(), "Two", "", 3, nullptr);
    // Opening id 3 again takes the first dialog off the screen, and only one dialog stays
    // registered.
    EXPECT_FALSE(OnScreen(first));
    EXPECT_TRUE(OnScreen(second));
    EXPECT_EQ(App().FindDialog(3), second);
    EXPECT_EQ(App().DialogCount(), 1);
    // Without a listener of its own the dialog answers the application.
    EXPECT_EQ(second->mDialogListener, static_cast<FrameworkX::DialogListener*>(&App()));
    mHarness.Update();
}

// Each id is left out of its own fresh harness. Both builders must fail with an error naming that
// id, and neither may leave a registered dialog or a widget behind.
TEST_F(DialogBuilders, AMissingPictureOrFontOpensNothing)
{
    std::vector<std::string> missing(std::begin(kDialogImages), std::end(kDialogImages));
    missing.insert(missing.end(), std::begin(kDialogFonts), std::end(kDialogFonts));
    for (const std::string& id : missing)
    {
        SCOPED_TRACE(id);
        GameHarness harness;
        for (const char* image : kDialogImages)
            if (id != image)
                harness.mResources->AddImage(image, 60, 60);
        for (const char* font : kDialogFonts)
            if (id != font)
                harness.mResources->mFonts[font] = std::make_unique<RecordingFont>();
        // The resource manager's error, naming what is missing.
        auto error = [](const std::function<void()>& build) -> std::string
        {
            try
            {
                build();
            }
            catch (const std::exception& e)
            {
                return e.what();
            }
            // An empty string never contains the id, so a builder that does not throw fails the
            // check.
            return "";
        };
        XeGobj* app = harness.mApp.get();
        EXPECT_NE(error([&] { MakeOkDlg(app, "H", "B", 1, nullptr); }).find(id), std::string::npos);
        EXPECT_NE(error([&] { MakeEntryDlg(app, "H", 2, nullptr, "", true, 5); }).find(id),
                  std::string::npos);
        EXPECT_EQ(harness.mApp->DialogCount(), 0);
        EXPECT_TRUE(harness.mApp->mWidgetManager->mChildren.empty());
    }
}

TEST_F(DialogBuilders, EntryDialog)
{
    struct Case
    {
        bool backdrop;
        int updates;
        int alphaAfterOne; // -1: no backdrop
    };
    // No updates asked for darken in one.
    const Case cases[] = {{false, 5, -1}, {true, 4, 40}, {true, 0, 160}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.updates);
        RecordingListener listener;
        XeEntryDialog* d =
            MakeEntryDlg(&App(), "Your name", 8, &listener, "Ash", c.backdrop, c.updates);
        ASSERT_EQ(App().FindDialog(8), d);
        // The entry dialog is 378 wide, so x is (1024 - 378) / 2 = 323, and y centres its height
        // on 768.
        EXPECT_EQ(d->mWidth, 378);
        EXPECT_EQ(d->mX, (1024 - 378) / 2);
        EXPECT_EQ(d->mY, (768 - d->mHeight) / 2);
        EXPECT_EQ(d->GetEntryText(), "Ash");
        EXPECT_EQ(App().mWidgetManager->mFocusWidget, d->mEdit);
        EXPECT_EQ(d->mYesButton->mLabel, "Fine");
        EXPECT_EQ(d->mNoButton->mLabel, "Back");
        EXPECT_EQ(d->mBackdrop.mOn, c.backdrop);
        // The dialog clips only when it has no backdrop.
        EXPECT_EQ(d->mClip, !c.backdrop);
        mHarness.Update();
        if (c.backdrop)
        {
            EXPECT_EQ(d->mBackdrop.Alpha(), c.alphaAfterOne);
        }

        // Entering text answers the listener as button 1000.
        d->EditTextEntered(0, "Ash");
        EXPECT_EQ(listener.mLog, std::vector<std::string>{"8 1000"});
        App().CloseDialogById(8);
        mHarness.Update();
    }
}

// The scripts reach the builder through the Lua host. Passing nil instead of the game object
// raises an error, which RunScript reports as a runtime_error, and opens nothing.
TEST_F(DialogBuilders, ScriptsOpenAnInfoMessage)
{
    App().mLua = new MvLua();
    App().mLua->Init();
    App().mLua->RegisterFunctions();
    App().ExposeGlobalsToScript();
    auto run = [&](const std::string& text) -> std::string
    {
        try
        {
            App().mLua->RunScript(text);
            return "";
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
    };
    EXPECT_NE(run("MakeInfoDlg(nil, 'Header', 'Body')"), "");
    EXPECT_EQ(App().DialogCount(), 0);

    // A script-opened info dialog takes id 0 and shows only the OK label. It uses the 440 width
    // centred at x 292, answers the application, and darkens to 160 over 20 updates.
    ASSERT_EQ(run("MakeInfoDlg(gGobj, 'Header', 'Body')"), "");
    auto* d = dynamic_cast<XeThreeWayDialog*>(App().FindDialog(0));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Labels(*d), std::vector<std::string>{"Fine"});
    EXPECT_EQ(d->mWidth, 440);
    EXPECT_EQ(d->mX, 292);
    EXPECT_EQ(d->mDialogListener, static_cast<FrameworkX::DialogListener*>(&App()));
    mHarness.Update(20);
    EXPECT_EQ(d->mBackdrop.Alpha(), 160);
}

} // namespace
