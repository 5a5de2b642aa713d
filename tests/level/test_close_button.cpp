// The close button of a close-up: its timed states through the owner's
// steps, the clicks it takes, the cel it shows and zero times.

#include "game_object_fixture.h"

using namespace leveltest;

namespace
{

class CloseButtonTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        Run("closed = 0 T = {} function T.OnUpdate(o) end "
            "function T.NormalSize(o) closed = closed + 1 end");
        mObj = MakeObject();
        mObj->mFrmPos = XeVector2d(100, 200);
        mObj->mCb.SetPos(XeVector2d(10, 5));
    }

    // One update and one frame step of the owner, as the level runs them.
    void Step(int updates = 1)
    {
        for (int i = 0; i < updates; ++i)
        {
            mObj->Update();
            mObj->Move(1);
        }
    }
    // What the button draws with the mouse at (x, y), relative to the box.
    std::vector<std::string> Drawn(int x = 0, int y = 0)
    {
        RecordingImage dest;
        FrameworkX::Graphics g(&dest);
        mObj->mCb.Draw(&g, x, y);
        return dest.mCalls;
    }
    int Closed() { return int(Number("closed")); }

    std::unique_ptr<MvGameObject> mObj;
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(CloseButtonTest, FadesInTakesAClickStaysPressedThenFadesOut)
{
    MvObjCloseBtn& cb = mObj->mCb;
    EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_HIDDEN);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(cb.mRect.mWidth, 20); // the cel of a three-cel strip
    EXPECT_EQ(cb.mRad, 20);

    cb.StartAppearing(20, 30);
    Step(10);
    EXPECT_EQ(Drawn(), (Calls{"MV_IMG_CMN_ZOOM_BOX_CLOSE:0@110,205/127"}));
    // No click while it fades in.
    EXPECT_FALSE(cb.HitTest(15, 10));
    Step(9);
    EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_APPEARING);
    Step(1);
    EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_SHOWN);
    // Shown: opaque, and lit under the mouse.
    EXPECT_EQ(Drawn(15, 10), (Calls{"MV_IMG_CMN_ZOOM_BOX_CLOSE:1@110,205/255"}));
    EXPECT_EQ(Drawn(30, 10), (Calls{"MV_IMG_CMN_ZOOM_BOX_CLOSE:0@110,205/255"}));
    EXPECT_FALSE(cb.HitTest(30, 10));

    ASSERT_TRUE(cb.HitTest(15, 10));
    for (int i = 0; i < MvObjCloseBtn::kPressedUpdates; ++i)
    {
        EXPECT_EQ(Drawn(), (Calls{"MV_IMG_CMN_ZOOM_BOX_CLOSE:2@110,205/255"})) << i;
        EXPECT_EQ(Closed(), 0);
        Step();
    }
    // "NormalSize" ran once, at the start of the fade-out.
    EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_DISAPPEARING);
    EXPECT_EQ(Closed(), 1);
    Step(29);
    EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_DISAPPEARING);
    Step(1);
    EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_HIDDEN);
    EXPECT_EQ(Closed(), 1);
}

TEST_F(CloseButtonTest, ZeroTimesMakeTheirTransitionAtOnce)
{
    MvObjCloseBtn& cb = mObj->mCb;
    struct Case
    {
        int appear, disappear;
        int stateAfterPress; // ten updates after a click
    } cases[] = {
        {0, 30, MvObjCloseBtn::STATE_DISAPPEARING},
        {-5, 0, MvObjCloseBtn::STATE_HIDDEN},
        {0, -1, MvObjCloseBtn::STATE_HIDDEN},
    };
    for (const Case& c : cases)
    {
        const int before = Closed();
        cb.StartAppearing(c.appear, c.disappear);
        EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_SHOWN) << c.appear;
        EXPECT_EQ(int(cb.mAlpha.GetVal()), 255);
        ASSERT_TRUE(cb.HitTest(12, 7));
        Step(MvObjCloseBtn::kPressedUpdates);
        EXPECT_EQ(cb.mState, c.stateAfterPress) << c.appear << " " << c.disappear;
        EXPECT_EQ(Closed(), before + 1);
    }

    // A fade-out of no time hides at once; a count left at 0 by a save ends
    // on the next update.
    cb.InstantAppear(0);
    cb.Disappear();
    EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_HIDDEN);
    cb.mState = MvObjCloseBtn::STATE_APPEARING;
    cb.mTimer = 0;
    Step();
    EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_SHOWN);
}

TEST_F(CloseButtonTest, InstantAppearKeepsTheFadeOutTimeAndOneCelImagesShowNoStates)
{
    MvObjCloseBtn& cb = mObj->mCb;
    cb.InstantAppear(7);
    EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_SHOWN);
    EXPECT_EQ(cb.mAlpha.GetVal(), 255);
    EXPECT_FALSE(cb.mAlpha.IsChanging());
    cb.Disappear();
    EXPECT_EQ(cb.mTimer, 7);
    EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_DISAPPEARING);
    Step(6);
    EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_DISAPPEARING);
    Step(1);
    EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_HIDDEN);

    mHost.AddImage("ONE", 16, 16);
    cb.SetImage("ONE");
    EXPECT_EQ(cb.mRect.mWidth, 16);
    EXPECT_EQ(cb.mRad, 16);
    cb.InstantAppear(7);
    EXPECT_EQ(Drawn(12, 7), (Calls{"ONE:0@110,205/255"}));
    ASSERT_TRUE(cb.HitTest(12, 7));
    EXPECT_EQ(Drawn(12, 7), (Calls{"ONE:0@110,205/255"}));

    // The circle area: strictly inside the radius around the position.
    cb.mAreaMode = MvObjCloseBtn::kAreaCircle;
    EXPECT_TRUE(cb.Contains(25, 5));
    EXPECT_FALSE(cb.Contains(26, 5));
    cb.mAreaMode = 2;
    EXPECT_FALSE(cb.Contains(12, 7));
}

TEST_F(CloseButtonTest, AScriptMadeButtonHasNoOwnerToClose)
{
    MvObjCloseBtn cb;
    cb.InstantAppear(0);
    ASSERT_TRUE(cb.HitTest(5, 5));
    for (int i = 0; i < MvObjCloseBtn::kPressedUpdates; ++i)
        cb.UpdateNormalSize();
    EXPECT_EQ(cb.mState, MvObjCloseBtn::STATE_HIDDEN);

    // Assigning a button keeps the owner the object has.
    mObj->mCb = cb;
    EXPECT_EQ(mObj->mCb.mOwner, mObj.get());
    EXPECT_EQ(mObj->mCb.mState, MvObjCloseBtn::STATE_HIDDEN);
}
