#pragma once
// The level's boxes and effects under test: services made here (pictures of
// a given cel size, fonts whose characters are all 10 pixels wide, emitter
// lists, texts, a colour table, sounds that only log what is played) and a
// drawing destination that records every call. The fonts write their texts
// into a list as "<text>@<x>,<y>/<alpha>".

#include "gamedata/xe_dialog_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "app/core/xe_log.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_profile_manager.h"
#include "level/xe_box_services.h"
#include "level/xe_level_dialogs.h"
#include "level/xe_level_host.h"
#include "resources/xe_dsound_manager.h"
#include "widgets/xe_widget_manager.h"

#include "../support/xe_recording_image.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace boxtest
{

using FrameworkX::Color;
using FrameworkX::Rect;

class CelImage : public FrameworkX::Image
{
public:
    CelImage(const std::string& id, int celW, int celH, int rows)
    {
        mFilePath = id;
        mWidth = celW;
        mHeight = celH * rows;
        mRows = rows;
    }
};

struct TextCall
{
    std::string text;
    int x = 0;
    int y = 0;
    int alpha = 0;
    Color color; // the colour the text was drawn in
};

class FakeFont : public FrameworkX::Font
{
public:
    FakeFont(int height, int ascent, std::vector<TextCall>& log) : mLog(&log)
    {
        mLineHeight = height;
        mAboveBaseline = ascent;
    }
    int StringWidth(const std::string& text) override { return 10 * int(text.size()); }
    void DrawString(FrameworkX::Graphics* g, int x, int y, const std::string& text,
                    const Color& color, const Rect&) override
    {
        // Measuring draws into the empty image.
        if (FrameworkX::Graphics::IsEmptyImage(g->mImage))
            return;
        mLog->push_back(
            {text, x + int(g->mTranslateX), y + int(g->mTranslateY), color.mAlpha, color});
    }
    Font* Clone() override { return new FakeFont(*this); }

    std::vector<TextCall>* mLog;
};

class FakeVoice : public FrameworkX::SoundInstance
{
public:
    explicit FakeVoice(std::vector<std::string>& log, int id) : mLog(log), mId(id) {}
    void Discard() override { Note("discard"); }
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    void ShiftPitch(double) override {}
    void SetVolume(double) override {}
    void SetPan(int) override {}
    bool Play(bool looping, bool autoRelease) override
    {
        Note(std::string("play") + (looping ? " loop" : "") + (autoRelease ? " release" : ""));
        return true;
    }
    void Stop() override { Note("stop"); }
    bool IsPlaying() override { return false; }
    bool IsDiscarded() override { return false; }
    double GetVolume() override { return 1; }

private:
    void Note(const std::string& what) { mLog.push_back(what + " " + std::to_string(mId)); }
    std::vector<std::string>& mLog;
    int mId;
};

class FakeBoxServices : public XeBoxServices
{
public:
    std::map<std::string, std::unique_ptr<CelImage>> mImages;
    // Pictures with pixels, owned by the test; found before mImages.
    std::map<std::string, FrameworkX::Image*> mPictures;
    std::map<std::string, std::unique_ptr<FakeFont>> mFonts;
    std::map<std::string, std::vector<XeParticleInitInfo>> mEmitters;
    std::map<std::string, std::string> mStrings;
    std::vector<Color> mColors;
    std::map<std::string, int> mLoadedSounds;   // found by id
    std::map<std::string, int> mLoadableSounds; // loaded from their files
    std::map<int, float> mDurations;            // seconds by sound id
    std::vector<std::unique_ptr<FakeVoice>> mVoices;
    // Every sound call: "sfx <id>", "load <id>", "free <n>", and the voice
    // instances' "play <n>", "stop <n>", "discard <n>".
    std::vector<std::string> mSounds;
    std::vector<std::string> mLog;
    std::vector<TextCall> mTexts;
    std::map<std::string, MvDialogData> mDialogs;

    CelImage* AddImage(const std::string& id, int celW, int celH, int rows = 1)
    {
        auto& slot = mImages[id];
        slot = std::make_unique<CelImage>(id, celW, celH, rows);
        return slot.get();
    }
    FakeFont* AddFont(const std::string& id, int height, int ascent)
    {
        auto& slot = mFonts[id];
        slot = std::make_unique<FakeFont>(height, ascent, mTexts);
        return slot.get();
    }
    // The sfx calls only, in order.
    std::vector<std::string> Sfx() const
    {
        std::vector<std::string> out;
        for (const std::string& s : mSounds)
            if (s.rfind("sfx ", 0) == 0)
                out.push_back(s.substr(4));
        return out;
    }

    FrameworkX::Image* BoxImage(const std::string& id) override
    {
        if (auto picture = mPictures.find(id); picture != mPictures.end())
            return picture->second;
        auto it = mImages.find(id);
        return it == mImages.end() ? nullptr : it->second.get();
    }
    FrameworkX::Font* BoxFont(const std::string& id) override
    {
        auto it = mFonts.find(id);
        return it == mFonts.end() ? nullptr : it->second.get();
    }
    bool BoxEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) override
    {
        auto it = mEmitters.find(id);
        if (it == mEmitters.end())
            return false;
        out = it->second;
        return true;
    }
    std::string BoxString(const std::string& id) override
    {
        auto it = mStrings.find(id);
        return it == mStrings.end() ? "" : it->second;
    }
    Color BoxColor(unsigned index) override
    {
        return index < mColors.size() ? mColors[index] : Color::White;
    }
    void BoxPlaySfx(const std::string& id) override { mSounds.push_back("sfx " + id); }
    int BoxFindSound(const std::string& id) override
    {
        auto it = mLoadedSounds.find(id);
        return it == mLoadedSounds.end() ? -1 : it->second;
    }
    int BoxLoadSound(const std::string& id) override
    {
        mSounds.push_back("load " + id);
        auto it = mLoadableSounds.find(id);
        return it == mLoadableSounds.end() ? -1 : it->second;
    }
    void BoxFreeSound(int soundId) override
    {
        mSounds.push_back("free " + std::to_string(soundId));
    }
    FrameworkX::SoundInstance* BoxCreateInstance(int soundId) override
    {
        mVoices.push_back(std::make_unique<FakeVoice>(mSounds, soundId));
        return mVoices.back().get();
    }
    void BoxLog(const std::string& text) override { mLog.push_back(text); }
    int BoxScreenWidth() override { return 1024; }
    int BoxScreenHeight() override { return 768; }
    bool BoxDialog(const std::string& id, MvDialogData& out) override
    {
        auto it = mDialogs.find(id);
        if (it == mDialogs.end())
            return false;
        out = it->second;
        return true;
    }
    float BoxSoundDuration(int soundId) override
    {
        auto it = mDurations.find(soundId);
        return it == mDurations.end() ? 0.0f : it->second;
    }
};

// Selects the services for the test's lifetime and draws into a recording.
class BoxTest : public ::testing::Test
{
protected:
    BoxTest() : mTarget(1024, 768), mG(&mTarget) { SelectBoxServices(&mServices); }
    ~BoxTest() override { SelectBoxServices(nullptr); }

    // The picture blits recorded since the last look, as text.
    std::vector<std::string> TakeBlits()
    {
        std::vector<std::string> out;
        for (const auto& call : mTarget.mCalls)
            if (call.mKind == xetest::RecordingImage::Kind::kBlit ||
                call.mKind == xetest::RecordingImage::Kind::kBlitMirror)
                out.push_back(call.mText + " a" + std::to_string(call.mColor.mAlpha));
        mTarget.mCalls.clear();
        return out;
    }

    FakeBoxServices mServices;
    xetest::RecordingImage mTarget;
    FrameworkX::Graphics mG;
};

// An application without window, display or sound.
class BareApp : public FrameworkX::LumoAppBase
{
public:
    BareApp()
    {
        mAutoStartLoadingThread = false;
        mPrimaryThreadId = std::this_thread::get_id();
        mWidth = 1024;
        mHeight = 768;
    }
    ~BareApp() override { mWidgetManager->RemoveAllChildren(false, true); }
};

// A level host with an application, a log, a configuration and profiles:
// what the level's input, the journal text and the overlay's focus need.
// The boxes get their pictures, fonts and sounds from the test's services.
class ConfigHost : public XeLevelHost
{
public:
    ConfigHost() { mConfig.LinkEndChild(new TiXmlElement("Config")); }

    XeGobj* LevelGobj() override { return nullptr; }
    FrameworkX::LumoAppBase& LevelApp() override { return mApp; }
    XeLog& LevelLog() override { return mLog; }
    TiXmlDocument& LevelConfig() override { return mConfig; }
    XeProfileManager& LevelProfiles() override { return mProfiles; }
    MvDataManager& LevelData() override { throw std::logic_error("no data"); }
    XeSoundPlayer& LevelSound() override { throw std::logic_error("no sound"); }
    XeDialogHost& LevelDialogHost() override { return mDialogHost; }
    XeLua* LevelLua() override { return nullptr; }
    void SaveAllProfiles() override {}
    std::string LevelSaveFolder() override { return ""; }
    // A plain widget in the options panel's place, the screen's size.
    FrameworkX::Widget* NewInGameMenu(XeLevelPlayData&) override
    {
        auto* menu = new FrameworkX::Widget();
        menu->Resize(0, 0, mApp.mWidth, mApp.mHeight);
        return menu;
    }

    BareApp mApp;
    XeLog mLog;
    TiXmlDocument mConfig;
    XeProfileManager mProfiles;
    XeLevelDialogHost mDialogHost{*this};
};

} // namespace boxtest
