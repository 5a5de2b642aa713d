// The level's layers as one recorded sequence of draw calls: every layer of
// the scene and of the overlay pass draws something the recording can name
// (a one-pixel mark at its own x, or its own picture), so the order of the
// calls is the order of the layers.

#include "box_services_fixture.h"

#include "gamedata/xe_morvessa_object.h"
#include "gamedata/xe_stage.h"
#include "level/mv_object_bar.h"
#include "level/xe_effect.h"
#include "level/xe_level_key_cover.h"
#include "level/xe_level_play_data.h"
#include "widgets/xe_particle.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using boxtest::BoxTest;
using boxtest::CelImage;
using RecordedKind = xetest::RecordingImage::Kind;

// The marks: a fill of one pixel at x = the mark.
enum Mark
{
    kScene = 1,
    kSceneCloseUp,
    kItemCloseUp,
    kItem,
    kHeld,
    kInfoText,
    kHelp,
    kSparkle,
};
const std::map<int, std::string> kMarkNames = {
    {kScene, "scene"},
    {kSceneCloseUp, "scene close-up"},
    {kItemCloseUp, "item close-up"},
    {kItem, "item"},
    {kHeld, "held item"},
    {kInfoText, "info line"},
    {kHelp, "help box"},
    {kSparkle, "sparkle"},
};

void DrawMark(FrameworkX::Graphics* g, int mark)
{
    g->FillRect(mark, 0, 1, 1);
}

class MarkedObject : public MorvessaObject
{
public:
    MarkedObject(int mark, int curImg) : mMark(mark) { mCurImg = curImg; }
    void Draw(FrameworkX::Graphics* g) override { DrawMark(g, mMark); }
    int mMark;
};

class MarkedEffect : public XeEffect
{
public:
    MarkedEffect(int mark, bool onTop) : mMark(mark), mTop(onTop) {}
    void Draw(FrameworkX::Graphics* g) override { DrawMark(g, mMark); }
    bool IsDone() override { return false; }
    bool IsOnTop() const override { return mTop; }
    int mMark;
    bool mTop;
};

class MarkedEmitter : public XeParticleEmitter
{
public:
    MarkedEmitter() : XeParticleEmitter(XeParticleInitInfo()) {}
    void Draw(FrameworkX::Graphics* g) override { DrawMark(g, kSparkle); }
};

// The bar's picture, for a bar that asks its own host.
class BarPictureHost : public MvObjectBarHost
{
public:
    BarPictureHost() : mPicture(MvObjectBar::kImageId, 1024, 100, 1) {}
    FrameworkX::Image* BarImage(const std::string& id) override
    {
        return id == MvObjectBar::kImageId ? &mPicture : nullptr;
    }
    void PlayBarSound(const std::string&) override {}
    void PlayLevelSfx(const std::string&) override {}
    int BarFrameTime() override { return 10; }
    int BarScreenHeight() override { return 768; }
    bool LevelInfoAlive() override { return false; }
    MvLevelMouseState LevelMouse() override { return {}; }
    void ClearLevelMouseOver() override {}

    CelImage mPicture;
};

// A level in play with one of everything that draws: two scene objects (one
// in close-up), two carried items (one in close-up) and a third held at the
// mouse, the info line, the level info box, the bar, the object info box,
// the help box and the mouse sparkle.
class LevelDrawOrder : public BoxTest
{
protected:
    LevelDrawOrder()
    {
        mInfoBox = mServices.AddImage("MV_IMG_CMN_INFO_BOX", 300, 80);
        mObjInfoBox = mServices.AddImage("OBJ_INFO", 120, 40);
        XeLevelPlayData& l = mLevel;
        l.Resize(0, 0, 1024, 768);
        l.mState = XeLevelPlayData::kStatePlay;
        l.mStage = std::make_unique<MvStage>();
        auto location = std::make_unique<MvLocation>("L0");
        // Given out of order: the location sorts its close-up last.
        location->mObjects.push_back(std::make_unique<MarkedObject>(kSceneCloseUp, 1));
        location->mObjects.push_back(std::make_unique<MarkedObject>(kScene, 0));
        l.mStage->mLocations.push_back(std::move(location));

        for (auto [mark, curImg] : {std::pair{kItem, 0}, {kItemCloseUp, 1}, {kHeld, 0}})
        {
            auto* item = new MarkedObject(mark, curImg);
            l.mObjs.push_back(item);
            l.mLevelObjs.push_back(item);
            if (mark == kHeld)
                l.mMousedObj = item;
        }
        l.mHelp = new MarkedEffect(kHelp, false);
        l.mInfo.mState = MvShowInfo::kShown;
        l.mInfo.mWidth = 300;
        l.mInfo.mHeight = 80;
        l.mObjInfo.mState = MvObjInfoBox::kShown2;
        l.mObjInfo.mImageId = "OBJ_INFO";
        l.mObjInfo.mWidth = 120;
        l.mObjInfo.mHeight = 40;
        l.mBar.Init(&mBarHost, &l);
        l.mLpStats.mSparkle.mEmitters.push_back(std::make_unique<MarkedEmitter>());
    }

    // The layers of one pass, in the order drawn.
    std::vector<std::string> Pass(bool overlay)
    {
        mTarget.mCalls.clear();
        if (overlay)
            mLevel.DrawOverlay(&mG);
        else
            mLevel.Draw(&mG);
        std::vector<std::string> out;
        for (const auto& call : mTarget.mCalls)
        {
            std::string name;
            if (call.mKind == RecordedKind::kFillRect)
                name = kMarkNames.at(call.mDest.mX);
            else if (call.mSource == mInfoBox)
                name = "level info box";
            else if (call.mSource == mObjInfoBox)
                name = "object info box";
            else if (call.mSource == &mBarHost.mPicture)
                name = "bar";
            else
                continue;
            if (out.empty() || out.back() != name)
                out.push_back(name);
        }
        return out;
    }

    boxtest::ConfigHost mHost;
    BarPictureHost mBarHost;
    CelImage* mInfoBox = nullptr;
    CelImage* mObjInfoBox = nullptr;
    XeLevelPlayData mLevel{&mHost};
};

using Layers = std::vector<std::string>;

// A puzzle over the level: it holds the level's keys while it is a child.
struct OpenPuzzle : FrameworkX::Widget, XeLevelKeyCover
{
    bool CoversLevelKeys() const override { return true; }
};

// Close-up items lie under the info line and the bar, other items over
// them; the level info box, which waits for a click, over all of these;
// the sparkle takes the layer its object gave it. The help box, the held
// item and an on-top info line are drawn only in the overlay pass, above
// the widgets over the level (zoom frames, conversations), but a help box
// stays in the scene under a puzzle open over the level.
TEST_F(LevelDrawOrder, SceneAndOverlayLayers)
{
    struct Case
    {
        int sparkleLayer;
        bool infoOnTop;
        bool puzzleOpen;
        Layers scene;
        Layers overlay;
    };
    const Case cases[] = {
        {-1,
         false,
         false,
         {"scene", "scene close-up", "item close-up", "info line", "bar", "item", "level info box",
          "object info box"},
         {"help box", "held item"}},
        {1,
         false,
         false,
         {"scene", "scene close-up", "sparkle", "item close-up", "info line", "bar", "item",
          "level info box", "object info box"},
         {"help box", "held item"}},
        {2,
         false,
         false,
         {"scene", "scene close-up", "item close-up", "sparkle", "info line", "bar", "item",
          "level info box", "object info box"},
         {"help box", "held item"}},
        {3,
         false,
         false,
         {"scene", "scene close-up", "item close-up", "info line", "bar", "item", "sparkle",
          "level info box", "object info box"},
         {"help box", "held item"}},
        {-1,
         true,
         false,
         {"scene", "scene close-up", "item close-up", "bar", "item", "level info box",
          "object info box"},
         {"help box", "held item", "info line"}},
        {-1,
         false,
         true,
         {"scene", "scene close-up", "item close-up", "info line", "bar", "item", "level info box",
          "object info box", "help box"},
         {"held item"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("sparkle layer " + std::to_string(c.sparkleLayer) +
                     (c.infoOnTop ? ", info line on top" : "") +
                     (c.puzzleOpen ? ", a puzzle open" : ""));
        mLevel.mLpStats.mSparkleLayer = c.sparkleLayer;
        delete mLevel.mInfoText;
        mLevel.mInfoText = new MarkedEffect(kInfoText, c.infoOnTop);
        OpenPuzzle puzzle;
        if (c.puzzleOpen)
            mLevel.AddChild(&puzzle);
        EXPECT_EQ(Pass(false), c.scene);
        EXPECT_EQ(Pass(true), c.overlay);
        mLevel.RemoveChild(&puzzle);
    }
}

} // namespace
