#pragma once
// Stand-ins for the menu and cut-scene screens until the real ones exist:
// each is black with its name in the middle and keeps the states the
// coordinator and the test driver look at. A click ends each of them; on the
// menu a click is Play, Escape is Exit and O opens the options panel in its
// menu form (the way the real menu's Options board goes), during which the
// menu's own click and Escape do nothing. The real screens replace this
// whole file.

#include "app/engine/xe_gobj.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "platform/window.h"
#include "resources/xe_resource_manager.h"
#include "screens/vu_options_widget.h"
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

class MvMenu : public XePlaceholderScreen
{
public:
    static constexpr int kShowing = 1;
    static constexpr int kFinished = 6;

    explicit MvMenu(XeGobj* gobj) : XePlaceholderScreen(gobj, "Menu") {}
    // A panel still open when the menu goes is its child only.
    ~MvMenu() override { RemoveAllChildren(true, false); }
    bool IsFinished() override { return mState == kFinished; }
    void KeyDown(int key) override
    {
        if (!mShown || IsPanelOpen())
            return;
        if (key == platform::VK_ESCAPE)
        {
            mExitRequested = true;
            mState = kFinished;
        }
        else if (key == 'O')
            OpenOptions();
    }
    // The options panel removes itself from the menu when it closes (and the
    // application deletes it later), so a child means it is still open.
    bool IsPanelOpen() const { return !mChildren.empty(); }

    bool mExitRequested = false;

protected:
    void Shown() override { mState = kShowing; }
    void Clicked() override
    {
        if (IsPanelOpen())
            return;
        mExitRequested = false;
        mState = kFinished;
    }

private:
    void OpenOptions()
    {
        auto* panel = new VuOptionsWidget(mGobj, nullptr, false);
        panel->Resize(0, 0, mWidth, mHeight);
        panel->Open();
        AddChild(panel);
    }
};
