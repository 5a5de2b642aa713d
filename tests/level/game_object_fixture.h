#pragma once
// Game objects under test: the game's real Lua host with its full script
// API, a host of pictures, fonts and emitter lists made here, and a drawing
// destination that records every blit as "<image id>:<cel>@<x>,<y>/<alpha>"
// (a "+" after the alpha for additive drawing) and every text as
// "text '<text>'@<x>,<y>".

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_game_object.h"
#include "level/xe_game_object_host.h"
#include "scripting/game/mv_lua.h"
#include "scripting/xe_lua_include.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace leveltest
{

using FrameworkX::Color;
using FrameworkX::Rect;

// A picture of cols x rows cels, named by its resource id.
class SourceImage : public FrameworkX::Image
{
public:
    SourceImage(const std::string& id, int w, int h, int cols, int rows, int frameDelay)
    {
        mFilePath = id;
        mWidth = w;
        mHeight = h;
        mCols = cols;
        mRows = rows;
        if (frameDelay > 0)
        {
            mAnimation = new FrameworkX::ImageAnimation();
            mAnimation->mFrameDelay = frameDelay;
        }
    }
};

// Records the blits drawn into it.
class RecordingImage : public FrameworkX::Image
{
public:
    std::vector<std::string> mCalls;

    RecordingImage()
    {
        mWidth = 1024;
        mHeight = 768;
    }

    void Blit(Image* image, int x, int y, const Rect& src, const Color& c, int mode) override
    {
        const int cw = image->GetCelWidth();
        const int ch = image->GetCelHeight();
        const int cel = (cw > 0 && ch > 0) ? (src.mY / ch) * image->mCols + src.mX / cw : -1;
        mCalls.push_back(image->mFilePath + ":" + std::to_string(cel) + "@" + std::to_string(x) +
                         "," + std::to_string(y) + "/" + std::to_string(c.mAlpha) +
                         (mode == FrameworkX::DRAWMODE_ADDITIVE ? "+" : ""));
    }
};

// Digits 6 pixels wide, ascent 10, height 14; writes its texts into the
// destination's record.
class RecordingFont : public FrameworkX::Font
{
public:
    RecordingFont()
    {
        mAboveBaseline = 10;
        mLineHeight = 14;
    }
    int StringWidth(const std::string& text) override { return 6 * int(text.size()); }
    void DrawString(FrameworkX::Graphics* g, int x, int y, const std::string& text,
                    const Color& color, const Rect&) override
    {
        auto* dest = static_cast<RecordingImage*>(g->mImage);
        dest->mCalls.push_back("text '" + text + "'@" + std::to_string(x + int(g->mTranslateX)) +
                               "," + std::to_string(y + int(g->mTranslateY)) + "/" +
                               std::to_string(color.mAlpha));
    }
    Font* Clone() override { return new RecordingFont(*this); }
};

class FakeObjectHost : public MvGameObjectHost
{
public:
    lua_State* mL = nullptr;
    std::map<std::string, std::unique_ptr<SourceImage>> mImages;
    std::map<std::string, std::unique_ptr<RecordingFont>> mFonts;
    std::map<std::string, std::vector<XeParticleInitInfo>> mEmitters;
    MvLevelMouseState mMouse;

    SourceImage* AddImage(const std::string& id, int w, int h, int cols = 1, int rows = 1,
                          int frameDelay = 0)
    {
        auto& slot = mImages[id];
        slot = std::make_unique<SourceImage>(id, w, h, cols, rows, frameDelay);
        return slot.get();
    }

    lua_State* ObjectScriptState() override { return mL; }
    bool ObjectEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) override
    {
        auto it = mEmitters.find(id);
        if (it == mEmitters.end())
            return false;
        out = it->second;
        return true;
    }
    FrameworkX::Image* FindObjectImage(const std::string& id) override
    {
        auto it = mImages.find(id);
        return it == mImages.end() ? nullptr : it->second.get();
    }
    FrameworkX::Font* FindObjectFont(const std::string& id) override
    {
        auto it = mFonts.find(id);
        return it == mFonts.end() ? nullptr : it->second.get();
    }
    MvLevelMouseState LevelMouseState(XeLevelPlayData*) override { return mMouse; }
};

// The corners as x0, y0, x1, y1, ... for comparisons.
inline std::vector<float> Flat(const std::vector<XeVector2d>& points)
{
    std::vector<float> out;
    for (const XeVector2d& p : points)
    {
        out.push_back(p.x);
        out.push_back(p.y);
    }
    return out;
}

class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLua.Init();
        mLua.RegisterFunctions();
        mHost.mL = mLua.mLuaState;
        // The close button measures its picture when it is made.
        mHost.AddImage("MV_IMG_CMN_ZOOM_BOX_CLOSE", 60, 20, 3, 1);
        mHost.AddImage("MV_IMG_CMN_ZOOM_BOX", 400, 300);
        SetGameObjectHost(&mHost);
    }
    void TearDown() override { SetGameObjectHost(nullptr); }

    void Run(const std::string& text) { mLua.RunScript(text); }
    // A global of the script state, as a number.
    double Number(const char* global)
    {
        lua_getglobal(mLua.mLuaState, global);
        const double v = lua_tonumber(mLua.mLuaState, -1);
        lua_pop(mLua.mLuaState, 1);
        return v;
    }
    std::string Text(const char* global)
    {
        lua_getglobal(mLua.mLuaState, global);
        const char* s = lua_tostring(mLua.mLuaState, -1);
        std::string v = s ? s : "";
        lua_pop(mLua.mLuaState, 1);
        return v;
    }

    // An object of the script table T at (x, y).
    std::unique_ptr<MvGameObject> MakeObject(float x = 0, float y = 0, const std::string& tag = "T")
    {
        auto o = std::make_unique<MvGameObject>(nullptr, nullptr);
        o->mName = "obj";
        o->mScriptTag = tag;
        o->SetPosition(x, y);
        return o;
    }

    static MvClickPoly Square(float x, float y, float size, bool active = true)
    {
        MvClickPoly p;
        p.mActive = active;
        p.mPoly = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
        return p;
    }

    MvLua mLua;
    FakeObjectHost mHost;
};

} // namespace leveltest
