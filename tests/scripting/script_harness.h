#pragma once
// Test tools for the script host: a host with the engine API registered, an
// application stand-in that records its log and the sounds played, and a
// resource manager whose images, sounds and fonts the test hands in.

#include "graphics/xe_font.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_shared_image.h"
#include "resources/xe_resource_manager.h"
#include "scripting/xe_lua.h"
#include "scripting/xe_lua_include.h"
#include "scripting/xe_script_app.h"
#include "widgets/xe_toolkit_services.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace xetest
{

// Resources by id, given by the test (an image id given null has an entry
// without an image); other ids fail as the manager's do. Selected for the
// lookups while it lives.
class TestResources : public FrameworkX::ResourceManager
{
public:
    TestResources() : mPrevious(GetHandleResourceManager()) { SetHandleResourceManager(this); }
    ~TestResources() override { SetHandleResourceManager(mPrevious); }

    FrameworkX::SharedImageHandle GetImageOrThrow(const std::string& id) override
    {
        auto it = mImages.find(id);
        if (it == mImages.end())
            return ResourceManager::GetImageOrThrow(id);
        FrameworkX::SharedImageHandle handle;
        if (it->second)
            handle = it->second;
        return handle;
    }
    int GetSoundOrThrow(const std::string& id) override
    {
        auto it = mSounds.find(id);
        return it == mSounds.end() ? ResourceManager::GetSoundOrThrow(id) : it->second;
    }
    FrameworkX::Font* GetFontOrThrow(const std::string& id) override
    {
        auto it = mFonts.find(id);
        return it == mFonts.end() ? ResourceManager::GetFontOrThrow(id) : it->second;
    }

    // The id's group goes, as a stage's does: the id is no longer found and
    // the manager counts an unload (the test frees what the id held).
    void Unload(const std::string& id)
    {
        mImages.erase(id);
        mSounds.erase(id);
        mFonts.erase(id);
        UnloadGroup("");
    }

    std::map<std::string, FrameworkX::MemoryImage*> mImages;
    std::map<std::string, int> mSounds;
    std::map<std::string, FrameworkX::Font*> mFonts;

private:
    FrameworkX::ResourceManager* mPrevious;
};

// The application object as far as scripts see it, with its resources;
// selected while it lives.
class TestScriptApp : public ScriptAppServices
{
public:
    TestScriptApp() { SetScriptAppServices(this); }
    ~TestScriptApp() override { SetScriptAppServices(nullptr); }
    TestScriptApp(const TestScriptApp&) = delete;
    TestScriptApp& operator=(const TestScriptApp&) = delete;

    void WriteLog(const std::string& text) override { mLog += text; }
    void PlaySoundById(int id) override { mPlayed.push_back(id); }

    std::string mLog;
    std::vector<int> mPlayed;
    TestResources mResources;
};

// Eight pixels a character, 10 high.
class TestFont : public FrameworkX::Font
{
public:
    TestFont()
    {
        mAboveBaseline = 8;
        mLineHeight = 10;
    }
    int StringWidth(const std::string& text) override { return 8 * static_cast<int>(text.size()); }
    int CharWidth(char) override { return 8; }
    FrameworkX::Font* Clone() override { return new TestFont(*this); }
};

// A host with the engine API; Run gives "" when the chunk ran, else the
// error text.
class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLua.Init();
        mLua.RegisterFunctions();
        L = mLua.mLuaState;
    }

    std::string Run(const std::string& text)
    {
        try
        {
            mLua.RunScript(text);
            return "";
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
    }

    // The expression's value as tostring gives it; "error: <text>" when it
    // fails.
    std::string Eval(const std::string& expression)
    {
        const std::string error = Run("__value = tostring(" + expression + ")");
        if (!error.empty())
            return "error: " + error;
        lua_getglobal(L, "__value");
        const std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    template <class T> void SetGlobal(const char* name, T value)
    {
        luabind::globals(L)[name] = value;
    }

    XeLua mLua;
    lua_State* L = nullptr;
};

} // namespace xetest
