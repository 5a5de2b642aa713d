// The close-look picture over a running level of level_fixture.h, run
// through the application's widget tree: the door's close-up picture
// "BIG_note" has cels of 301 by 201 (two side by side), the close button
// picture cels of 40 by 20; the close-look sound is loaded as sound 7.

#include "box_services_fixture.h"
#include "level_fixture.h"

#include "../support/xe_recording_image.h"
#include "../widgets/resource_fixture.h"

#include "graphics/xe_graphics.h"
#include "level/mv_show_widget.h"
#include "level/xe_game_object.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_widget_button.h"

#include <gtest/gtest.h>

namespace
{

using leveltest::LevelHostFixture;
using leveltest::LevelRun;

// SetUp cuts the 602 x 201 picture into two 301-wide cels and the 160 x 20 button picture into
// four 40-wide cels, starts the level with the door using that picture, and puts the level under
// the widget manager with focus.
class ShowWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPicture.Allocate(602, 201);
        mPicture.mCols = 2;
        mClose.Allocate(160, 20);
        mClose.mCols = 4;
        mResources.mImages["BIG_note"] = &mPicture;
        mResources.mImages["MV_IMG_CMN_BOOK_CLOSE"] = &mClose;
        mServices.mLoadedSounds["MvSFX_gen_CloseLook"] = 7;
        // TearDown deselects these services again, so no later test reaches this fixture's fakes.
        SelectBoxServices(&mServices);

        mRun.Start();
        mDoor = dynamic_cast<MvGameObject*>(Level().FindObjectByName("door"));
        ASSERT_NE(mDoor, nullptr);
        mDoor->mBigImage = "BIG_note";
        Manager().AddChild(&Level());
        Manager().mHasFocus = true;
        // Discards the calls recorded while starting, so Clicks sees only this test's.
        mHost.TakeCalls();
    }
    void TearDown() override
    {
        SelectBoxServices(nullptr);
        // Only removed if still a child, since a test may already have taken it out.
        if (Manager().HasChild(&Level()))
            Manager().RemoveChild(&Level());
    }

    XeLevelPlayData& Level() { return mRun.mLevel; }
    FrameworkX::WidgetManager& Manager() { return *mHost.mApp.mWidgetManager; }
    // One fixed update and one drawn frame of the whole tree.
    void Tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            Manager().RunUpdatePass();
            Manager().RunUpdatePassF(1);
        }
    }
    void Click(int x, int y)
    {
        Manager().MouseDown(x, y, 1);
        Manager().MouseUp(x, y, 1);
    }
    std::vector<std::string> Clicks()
    {
        std::vector<std::string> out;
        // Keeps only the recorded calls that name an OnClick handler; TakeCalls empties the
        // record.
        for (const std::string& call : mHost.TakeCalls())
            if (call.find(":OnClick") != std::string::npos)
                out.push_back(call);
        return out;
    }
    // Walks the store: readers never find the empty key, a walk does.
    bool FlagWritten(const std::string& key)
    {
        MvCustomData& data = Level().mCsData;
        data.StartBoolIter();
        std::string k;
        bool value = false;
        // The first match returns its value; a key never written reads as false.
        while (data.GetNext(k, value))
            if (k == key)
                return value;
        return false;
    }
    // True when the application has queued w for deferred deletion.
    bool Deferred(FrameworkX::Widget* w)
    {
        for (const auto& entry : mHost.mApp.mDeferredDeletes)
            if (entry.second == w)
                return true;
        return false;
    }

    FrameworkX::MemoryImage mPicture;
    FrameworkX::MemoryImage mClose;
    boxtest::FakeBoxServices mServices;
    LevelHostFixture mHost;
    LevelRun mRun{mHost};
    // After the application, which selects its own manager for the handles.
    xetest::FakeResources mResources;
    MvGameObject* mDoor = nullptr;
};

TEST_F(ShowWidget, OpensOverTheLevelWithThePictureCentredAndItsSound)
{
    mHost.mApp.mCursorNum = FrameworkX::CURSOR_HAND;
    // Opening resets the hand cursor to the pointer.
    MvShowWidget* show = MvShowWidget::Open(&Level(), mDoor, "NoteRead");
    EXPECT_EQ(mHost.mApp.CurrentCursor(), FrameworkX::CURSOR_POINTER);
    EXPECT_TRUE(Level().HasChild(show));
    EXPECT_EQ(show->GetBounds(), FrameworkX::Rect(0, 0, 1024, 768));
    EXPECT_EQ(show->mPicId, "BIG_note");
    EXPECT_EQ(show->mKey, "NoteRead");
    // Centred across, and in the height less 80, raised 5 more.
    EXPECT_EQ(show->mPicRect, FrameworkX::FRect(361.5f, 238.5f, 301, 201));
    EXPECT_EQ(mServices.mSounds, std::vector<std::string>{"play release 7"});

    // Right-aligned a quarter of its width past the picture, 6 below it.
    XeWidgetButton* button = show->mCloseButton;
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(show->HasChild(button));
    // The right edge is 662.5 + 40 / 4 = 672.5, which gives x 632.5; y is 238.5 + 201 + 6 = 445.5.
    // Both are truncated.
    EXPECT_EQ(button->GetBounds(), FrameworkX::Rect(632, 445, 40, 20));
    EXPECT_EQ(button->mNormalImage, &mClose);
    // At opening the button is hidden and disabled; it stays so through the pause.
    EXPECT_FALSE(button->mVisible);
    EXPECT_TRUE(button->mDisabled);
}

TEST_F(ShowWidget, MissingPicturesOrSoundGiveTheirErrors)
{
    struct Case
    {
        const char* missingImage;
        bool missingSound;
        const char* error;
    };
    const Case cases[] = {
        {"BIG_note", false, "Image resource not found: BIG_note"},
        {"MV_IMG_CMN_BOOK_CLOSE", false, "Image resource not found: MV_IMG_CMN_BOOK_CLOSE"},
        {nullptr, true, "Sound resource not found: MvSFX_gen_CloseLook"},
    };
    for (const Case& c : cases)
    {
        // Each case removes one picture or the sound and expects Open to throw that resource's
        // error while adding no child to the level.
        SCOPED_TRACE(c.error);
        // A manager of its own: the manager reports its first failed look-up.
        xetest::FakeResources resources;
        resources.mImages = mResources.mImages;
        if (c.missingImage)
            resources.mImages.erase(c.missingImage);
        mServices.mLoadedSounds.clear();
        if (!c.missingSound)
            mServices.mLoadedSounds["MvSFX_gen_CloseLook"] = 7;
        const auto before = Level().mChildren.size();
        try
        {
            MvShowWidget::Open(&Level(), mDoor, "NoteRead");
            ADD_FAILURE() << "opened";
        }
        catch (const FrameworkX::ResourceManagerException& e)
        {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        EXPECT_EQ(Level().mChildren.size(), before);
    }
    // A null object or a null level is refused with a runtime_error.
    EXPECT_THROW(MvShowWidget::Open(&Level(), nullptr, "k"), std::runtime_error);
    EXPECT_THROW(MvShowWidget::Open(nullptr, mDoor, "k"), std::runtime_error);
}

TEST_F(ShowWidget, TheCloseButtonTakesClicksFromUpdate36AndIsOpaque20Later)
{
    MvShowWidget* show = MvShowWidget::Open(&Level(), mDoor, "NoteRead");
    XeWidgetButton* button = show->mCloseButton;
    // After 35 updates the widget is still pausing; the 36th shows the button.
    Tick(35);
    EXPECT_EQ(show->mState, MvShowWidget::kPause);
    // Nothing takes a click yet: not the hidden button, not the picture, and
    // not the object under the backdrop (bg at its corner).
    for (const auto& at :
         {std::make_pair(652, 455), std::make_pair(500, 300), std::make_pair(8, 2)})
        Click(at.first, at.second);
    EXPECT_TRUE(Clicks().empty());
    EXPECT_EQ(show->mState, MvShowWidget::kPause);
    EXPECT_FALSE(button->mVisible);

    Tick();
    EXPECT_EQ(show->mState, MvShowWidget::kShown);
    EXPECT_TRUE(button->mVisible);
    EXPECT_FALSE(button->mDisabled);
    // 18 more updates still leave the button below 255; the 19th after showing reaches it.
    Tick(18);
    EXPECT_LT(XeFadeAlpha(button->mAlpha), 255);
    Tick();
    EXPECT_EQ(XeFadeAlpha(button->mAlpha), 255);

    Click(500, 300);
    // The picture and the backdrop over the object at (8, 2) take no click even once the widget is
    // shown.
    Click(8, 2);
    EXPECT_TRUE(Clicks().empty());
    EXPECT_EQ(show->mState, MvShowWidget::kShown);
    // (652, 455) lies inside the button's 632..672 by 445..465.
    Click(652, 455);
    EXPECT_EQ(show->mState, MvShowWidget::kClicked);
}

TEST_F(ShowWidget, TheFlagIsSet21UpdatesAfterTheClick)
{
    // Runs with a real key and with the empty key; FlagWritten finds the empty key by walking the
    // store.
    for (const std::string key : {"NoteRead", ""})
    {
        SCOPED_TRACE("key '" + key + "'");
        mServices.mSounds.clear();
        MvShowWidget* show = MvShowWidget::Open(&Level(), mDoor, key);
        XeWidgetButton* button = show->mCloseButton;
        // Two emitters that emit for ever: the click stops the second.
        std::vector<XeParticleInitInfo> infos(2);
        for (XeParticleInitInfo& info : infos)
            info.mUndying = true;
        CreateParticleSystem(infos, show->mParticles);
        RestartParticleSystem(show->mParticles);
        Tick(36);

        // A click id other than the button's leaves the state alone.
        show->ButtonClicked(1); // not its button
        EXPECT_EQ(show->mState, MvShowWidget::kShown);
        Click(652, 455);
        EXPECT_EQ(show->mState, MvShowWidget::kClicked);
        EXPECT_EQ(mServices.Sfx(), std::vector<std::string>{"MvSFX_gen_CloseLook"});
        EXPECT_TRUE(button->mDisabled);
        // The disabled button keeps its normal cel, so it does not change look on the click.
        EXPECT_EQ(button->mDisabledCel, button->mNormalCel);
        EXPECT_TRUE(show->mParticles.mEmitters[0]->mEmitting);
        EXPECT_FALSE(show->mParticles.mEmitters[1]->mEmitting);

        // 20 updates after the click the widget is still fading and attached; the 21st writes the
        // flag, removes it from the level and queues it for deletion.
        Tick(20);
        EXPECT_EQ(show->mState, MvShowWidget::kFadingOut);
        EXPECT_FALSE(FlagWritten(key));
        EXPECT_TRUE(Level().HasChild(show));
        Tick();
        EXPECT_EQ(show->mState, MvShowWidget::kGone);
        EXPECT_TRUE(FlagWritten(key));
        EXPECT_FALSE(Level().HasChild(show));
        EXPECT_TRUE(Deferred(show));
        // Deletes the widget before the next pass opens another one.
        mHost.mApp.ProcessDeferredDeletes();
    }
}

TEST_F(ShowWidget, DrawsTheBackdropAndTheFadingPicture)
{
    MvShowWidget* show = MvShowWidget::Open(&Level(), mDoor, "NoteRead");
    // Draws the widget alone and records each call with its alpha.
    auto draw = [&]
    {
        xetest::RecordingImage target(1024, 768);
        FrameworkX::Graphics g(&target);
        show->Draw(&g);
        std::vector<std::string> out;
        for (const auto& call : target.mCalls)
            out.push_back(call.mText + " a" + std::to_string(call.mColor.mAlpha));
        return out;
    };
    // The backdrop of alpha 0 is not drawn at all.
    EXPECT_EQ(draw(), std::vector<std::string>{"Blit 361,238 src 0,0,301,201 a0"});
    // After 15 of 30 updates the backdrop is at 80 and the picture at 127; after 30 they are at
    // 160 and 255.
    Tick(15);
    EXPECT_EQ(draw(), (std::vector<std::string>{"FillRect 0,0,1024,768 a80",
                                                "Blit 361,238 src 0,0,301,201 a127"}));
    Tick(15);
    EXPECT_EQ(draw(), (std::vector<std::string>{"FillRect 0,0,1024,768 a160",
                                                "Blit 361,238 src 0,0,301,201 a255"}));
}

} // namespace
