#pragma once
// Widgets laid over a running level of level_fixture.h, run through the
// application's widget tree: box services of the test (fonts 20 high with
// an ascent of 15 that log what they write, texts, emitters, the close-look
// sound loaded as sound 7) and pictures of the handles' resource manager.

#include "../level/box_services_fixture.h"
#include "../level/level_fixture.h"
#include "../support/xe_recording_image.h"
#include "../widgets/resource_fixture.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "level/xe_game_object.h"
#include "widgets/xe_widget_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace screentest
{

class OverLevel : public ::testing::Test
{
protected:
    explicit OverLevel(const std::vector<leveltest::StageSpec>& stages = leveltest::DefaultStages())
        : mHost(stages)
    {
    }
    void SetUp() override
    {
        mServices.AddFont("MV_FONT_TEXT", 20, 15);
        mServices.mLoadedSounds["MvSFX_gen_CloseLook"] = 7;
        SelectBoxServices(&mServices);
        mRun.Start();
        mDoor = dynamic_cast<MvGameObject*>(Level().FindObjectByName("door"));
        ASSERT_NE(mDoor, nullptr);
        Manager().AddChild(&Level());
        Manager().mHasFocus = true;
    }
    void TearDown() override
    {
        SelectBoxServices(nullptr);
        if (Manager().HasChild(&Level()))
            Manager().RemoveChild(&Level());
    }

    XeLevelPlayData& Level() { return mRun.mLevel; }
    FrameworkX::WidgetManager& Manager() { return *mHost.mApp.mWidgetManager; }
    // A picture of the handles' manager; ids given together share one.
    FrameworkX::MemoryImage* AddPicture(const std::vector<std::string>& ids, int w, int h,
                                        int cols = 1)
    {
        auto image = std::make_unique<FrameworkX::MemoryImage>();
        image->Allocate(w * cols, h);
        image->mCols = cols;
        for (const std::string& id : ids)
            mResources.mImages[id] = image.get();
        mPictures.push_back(std::move(image));
        return mPictures.back().get();
    }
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
        Manager().MouseMove(x, y);
        Manager().MouseDown(x, y, 1);
        Manager().MouseUp(x, y, 1);
    }
    // Draws the widget alone: its plain blits as "Blit x,y src ..." (not the
    // particles) and the texts its fonts wrote as "<text>@x,y/alpha".
    std::vector<std::string> Drawn(FrameworkX::Widget& widget)
    {
        xetest::RecordingImage target(1024, 768);
        FrameworkX::Graphics g(&target);
        mServices.mTexts.clear();
        widget.Draw(&g);
        std::vector<std::string> out;
        for (const auto& call : target.mCalls)
            if (call.mText.rfind("Blit ", 0) == 0)
                out.push_back(call.mText);
        for (const boxtest::TextCall& t : mServices.mTexts)
            out.push_back(t.text + "@" + std::to_string(t.x) + "," + std::to_string(t.y) + "/" +
                          std::to_string(t.alpha));
        return out;
    }
    bool Deferred(FrameworkX::Widget* w)
    {
        for (const auto& entry : mHost.mApp.mDeferredDeletes)
            if (entry.second == w)
                return true;
        return false;
    }

    boxtest::FakeBoxServices mServices;
    leveltest::LevelHostFixture mHost;
    leveltest::LevelRun mRun{mHost};
    // After the application, which selects its own manager for the handles.
    xetest::FakeResources mResources;
    std::vector<std::unique_ptr<FrameworkX::MemoryImage>> mPictures;
    MvGameObject* mDoor = nullptr;
};

} // namespace screentest
