#pragma once
// A stand-in for the cut-scene screen until the real one exists: black with
// its name in the middle, it keeps the states the coordinator and the test
// driver look at, and a click ends it once shown. The real screen replaces
// this whole file.

#include "app/engine/xe_gobj.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_triggerable.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <string>

class XePlaceholderScreen : public FrameworkX::Widget, public XeTriggerable
{
public:
    XePlaceholderScreen(XeGobj* gobj, std::string name) : mGobj(gobj), mName(std::move(name)) {}

    void Draw(FrameworkX::Graphics* g) override
    {
        g->SetColor(FrameworkX::Color::Black);
        g->FillRect(0, 0, mWidth, mHeight);
        FrameworkX::Font* font =
            mGobj ? mGobj->mResourceManager->FindLoadedFont("MV_FONT_LINE_INFO_TEXT") : nullptr;
        if (!font)
            return;
        g->SetFont(font);
        g->SetColor(FrameworkX::Color::White);
        g->DrawString(mName, (mWidth - g->StringWidth(mName)) / 2, mHeight / 2);
    }
    void MouseDown(int, int, int) override
    {
        if (mShown)
            Clicked();
    }
    void Trigger() override
    {
        mShown = true;
        Shown();
    }

    XeGobj* mGobj;
    std::string mName;
    bool mShown = false;
    int mState = 0;

protected:
    virtual void Shown() {}
    virtual void Clicked() {}
};

class MvCutScene : public XePlaceholderScreen
{
public:
    static constexpr int kPlaying = 1;
    static constexpr int kFinished = 4;

    MvCutScene(XeGobj* gobj, bool fade) : XePlaceholderScreen(gobj, "Cut scene"), mFade(fade) {}
    bool IsFinished() override { return mState == kFinished; }
    void StartMovie(int fadeUpdates, const std::string& path)
    {
        mFadeUpdates = fadeUpdates;
        mMoviePath = path;
        mName = "Cut scene " + path;
    }

    bool mFade;
    int mFadeUpdates = 0;
    std::string mMoviePath;

protected:
    void Shown() override { mState = kPlaying; }
    void Clicked() override { mState = kFinished; }
};
