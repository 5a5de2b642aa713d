// The player profiles dialog over a small host of its own and real profile
// files in a temporary folder: the list and its scroll, the reveal and the
// closing, new players typed into the entry dialog, renames (refused onto
// another player), deletes with their selection rule and the player's own
// files, nothing done without a selected line, a closing dialog that answers
// no click and leaves none of its dialogs behind, and a profile folder
// holding unreadable files.

#include "screens/mv_profile_dialog.h"

#include "app/core/xe_log.h"
#include "app/core/xe_string.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_shared_image.h"
#include "level/xe_level_dialogs.h"
#include "level/xe_level_host.h"
#include "platform/files.h"
#include "resources/player/xe_sound_player.h"
#include "resources/xe_resource_manager.h"
#include "screens/vu_text_widget.h"
#include "widgets/xe_dialog_button.h"
#include "widgets/xe_edit_widget.h"
#include "widgets/xe_engine_dialogs.h"
#include "widgets/xe_list_widget.h"
#include "widgets/xe_scrollbar.h"
#include "widgets/xe_toolkit_services.h"
#include "widgets/xe_widget_manager.h"

#include "../support/xe_test_support.h"
#include "options_fixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using FrameworkX::Rect;
using Strings = std::vector<std::string>;

using optionstest::TenFont;

// Pictures and fonts put in by the test; the one sound numbered 0.
class Resources : public FrameworkX::ResourceManager
{
public:
    // Ids the test registered are served from mImages; any other id, including one a test erased,
    // falls through to the base lookup, which the missing-picture test expects to throw.
    FrameworkX::SharedImageHandle GetImageOrThrow(const std::string& id) override
    {
        auto it = mImages.find(id);
        if (it == mImages.end())
            return ResourceManager::GetImageOrThrow(id);
        FrameworkX::SharedImageHandle handle;
        handle = it->second;
        return handle;
    }
    FrameworkX::Font* GetFontOrThrow(const std::string& id) override
    {
        auto it = mFonts.find(id);
        return it == mFonts.end() ? ResourceManager::GetFontOrThrow(id) : it->second;
    }
    // Only the button click sound resolves, to 0. ProfileApp records played ids, so each click
    // shows up as one 0 in mPlayed.
    int GetSoundOrThrow(const std::string& id) override
    {
        return id == "MvSFX_ButtonClicked" ? 0 : ResourceManager::GetSoundOrThrow(id);
    }

    // Filled by ProfileHost; the images are owned by its mImages and every font entry points at
    // its single mFont.
    std::map<std::string, FrameworkX::MemoryImage*> mImages; // not owned
    std::map<std::string, FrameworkX::Font*> mFonts;         // not owned
};

// An application run on the test's thread, with no loading thread, a 1024 x 768 screen and the
// test's Resources; sounds are recorded rather than played.
class ProfileApp : public FrameworkX::LumoAppBase
{
public:
    ProfileApp()
    {
        mAutoStartLoadingThread = false;
        mPrimaryThreadId = std::this_thread::get_id();
        mWidth = 1024;
        mHeight = 768;
        // One Resources object serves three roles: mResourceManager takes ownership, the handle
        // lookup is pointed at it, and mResources keeps typed access for the tests.
        mResources = new Resources;
        mResourceManager.reset(mResources);
        SetHandleResourceManager(mResources);
    }
    ~ProfileApp() override { mWidgetManager->RemoveAllChildren(false, true); }

    // Tests compare mPlayed with vectors of 0, one entry per click sound.
    void PlaySoundById(int id) override { mPlayed.push_back(id); }

    Resources* mResources; // owned by the base
    std::vector<int> mPlayed;
};

// Profiles are written to "<dir>/profiles", level saves live in
// "<dir>/saves".
class ProfileHost : public XeLevelHost
{
public:
    // Builds everything the dialog needs from the test's own data: the two folders, blank
    // pictures, the one font under every font id, and a string table written to disk and loaded.
    ProfileHost()
    {
        platform::MakeDirectories(ProfileDir());
        platform::MakeDirectories(SaveDir());
        // The button picture is 90 wide with three 30-high rows, 90 x 90 in all; the layout test
        // expects the pressed cel to be the third row, Rect(0, 60, 90, 30).
        AddImage("MV_IMG_INTF_DIALOG_BOX", 30, 30, 1);
        AddImage("MV_IMG_INTF_DIALOG_BUTTON", 90, 30, 3);
        for (const char* id :
             {"MV_FONT_DLG_HEADER", "MV_FONT_DLG_TXT", "MV_FONT_DLG_BUTTON", "XE_FNT_DEFAULT"})
            mApp.mResources->mFonts[id] = &mFont;
        // The %s of MV_INTF_NAME_TAKENSTR receives the existing player's name, giving "Already:
        // Ash." in the tests.
        const std::map<std::string, std::string> strings = {
            {"MV_INTF_SELPLR", "Players"},
            {"MV_INTF_NEW", "New"},
            {"MV_INTF_DELETE", "Remove player"},
            {"MV_INTF_RENAME", "Rename"},
            {"MV_INTF_DONE", "Done"},
            {"MV_INTF_NEW_PLAYER", "Your name?"},
            {"MV_INTF_RENAME_PLAYER", "New name?"},
            {"MV_INTF_ARESURE", "Sure?"},
            {"MV_INTF_PLAYERINFDEL", "All is lost."},
            {"MV_INTF_CANTDEL", "No"},
            {"MV_INTF_CANTDELSTR", "The last player stays."},
            {"MV_INTF_NAME_CHANGED", "Changed"},
            {"MV_INTF_NAME_CHANGEDSTR", "Now: "},
            {"MV_INTF_NAME_UNUSABLE", "Unusable"},
            {"MV_INTF_NAME_UNUSABLESTR", "Nothing of it"},
            {"MV_INTF_NAME_TAKEN", "Taken"},
            {"MV_INTF_NAME_TAKENSTR", "Already: %s."},
            {"MV_INTF_OK", "OK"},
            {"MV_INTF_YES", "Yes"},
            {"MV_INTF_NO", "No"},
            {"MV_INTF_CANCEL", "Cancel"}};
        // Ids and values are pasted into attributes unescaped, so none of them may hold a quote,
        // '<' or '&'.
        std::string text = "<ResourceManifest><Resources>";
        for (const auto& s : strings)
            text += "<String id=\"" + s.first + "\" Value=\"" + s.second + "\"/>";
        xetest::WriteFileBytes(mDir / "strings.xml", text + "</Resources></ResourceManifest>");
        mData.LoadStrings(mDir / "strings.xml");
        // The log file lives in the temporary folder and is handed to the application, which logs
        // through mApp.mLog.
        mLog.Open(XeUtf8ToWide(mDir / "log.txt"), true, false);
        mApp.mLog = &mLog;
    }
    // mLog is declared after mApp and is destroyed first, so the application's pointer to it is
    // cleared here, before either goes.
    ~ProfileHost() override { mApp.mLog = nullptr; }

    // No game object and no Lua: the dialog is exercised away from any level.
    XeGobj* LevelGobj() override { return nullptr; }
    FrameworkX::LumoAppBase& LevelApp() override { return mApp; }
    XeLog& LevelLog() override { return mLog; }
    TiXmlDocument& LevelConfig() override { return mCfg; }
    XeProfileManager& LevelProfiles() override { return mProfiles; }
    MvDataManager& LevelData() override { return mData; }
    XeSoundPlayer& LevelSound() override { return mSound; }
    XeDialogHost& LevelDialogHost() override { return mDialogHost; }
    XeLua* LevelLua() override { return nullptr; }
    // mSaves counts the calls, which lets the no-selection test show nothing was saved. The store
    // writes to the profile folder with "/" as the separator.
    void SaveAllProfiles() override
    {
        ++mSaves;
        mProfiles.save_profiles(ProfileDir(), "/");
    }
    std::string LevelSaveFolder() override { return SaveDir(); }
    // The profiles dialog opens over the menu, never over a level.
    FrameworkX::Widget* NewInGameMenu(XeLevelPlayData&) override { return nullptr; }

    std::string ProfileDir() const { return mDir / "profiles"; }
    std::string SaveDir() const { return mDir / "saves"; }
    // The picture is celW wide and celH times rows high. The application's map gets the raw
    // pointer, while the host's mImages holds ownership.
    void AddImage(const std::string& id, int celW, int celH, int rows)
    {
        auto image = std::make_unique<FrameworkX::MemoryImage>();
        image->Allocate(celW, celH * rows);
        image->mRows = rows;
        mApp.mResources->mImages[id] = image.get();
        mImages[id] = std::move(image);
    }
    // The players, saved, with a level save file each.
    void AddPlayers(const Strings& names, const std::string& current)
    {
        for (const std::string& name : names)
            mProfiles.create_profile(name, false);
        mProfiles.select_profile(current);
        SaveAllProfiles();
        for (const std::string& name : names)
            xetest::WriteFileBytes(SavePath(name), "<Save/>");
    }
    // The player must exist: find_profile's result is dereferenced unchecked.
    std::string SavePath(const std::string& name)
    {
        return GetSaveGameFilePath(SaveDir(), *mProfiles.find_profile(name));
    }
    // A profile's file is its SaveName value inside the profile folder. The player must exist.
    std::string ProfilePath(const std::string& name)
    {
        std::string file;
        XeXmlData::get_string(*mProfiles.find_profile(name), "SaveName", file);
        return ProfileDir() + "/" + file;
    }
    // Names in the store's order. Tests expect it sorted, unlike the dialog's lines, where a new
    // player is appended.
    Strings Names()
    {
        std::vector<TiXmlDocument*> docs;
        mProfiles.get_all_profiles(docs);
        Strings out;
        for (TiXmlDocument* doc : docs)
        {
            std::string name;
            XeXmlData::get_string(*doc, "Name", name);
            out.push_back(name);
        }
        return out;
    }
    // The files of the profile folder, in name order.
    Strings ProfileFiles()
    {
        Strings files;
        list_directory_files(ProfileDir(), "/", files);
        return files;
    }

    // Declared first, so the temporary folder exists before and outlives every member that writes
    // into it.
    xetest::TempDir mDir;
    ProfileApp mApp;
    TenFont mFont;
    // After the application, which they register with.
    std::map<std::string, std::unique_ptr<FrameworkX::MemoryImage>> mImages;
    XeLog mLog;
    TiXmlDocument mCfg;
    XeProfileManager mProfiles;
    MvDataManager mData;
    XeSoundPlayer mSound;
    // The dialog host handed out by LevelDialogHost, built over this host.
    XeLevelDialogHost mDialogHost{*this};
    int mSaves = 0;
};

class ProfileDialog : public ::testing::Test
{
protected:
    // A dialog that reached kRemoved is listed in the application's deferred deletes (see
    // HandedOver), so deleting it here would free it twice.
    ~ProfileDialog() override
    {
        // A dialog that has not handed itself to the application is ours.
        if (mDialog && mDialog->mState != MvProfileDialog::kRemoved)
        {
            if (mDialog->mParent)
                mDialog->mParent->RemoveChild(mDialog);
            delete mDialog;
        }
    }

    MvProfileDialog& Open()
    {
        // The dialog gets the three-row button picture and hangs under mRoot. The Resize before
        // Open matters: the box is centred in these bounds, (1024 - 460) / 2 = 282 and (768 - 510)
        // / 2 = 129.
        mDialog = new MvProfileDialog(&mHost, mHost.mImages["MV_IMG_INTF_DIALOG_BUTTON"].get());
        mRoot.AddChild(mDialog);
        mDialog->Resize(0, 0, 1024, 768);
        mDialog->Open();
        return *mDialog;
    }
    // Every timing in these tests is counted in steps; each step is one Update followed by one
    // UpdateF(1).
    void Step(int updates = 1)
    {
        for (int i = 0; i < updates; ++i)
        {
            mDialog->Update();
            mDialog->UpdateF(1);
        }
    }
    // Opened and run until every control is usable.
    MvProfileDialog& OpenFully()
    {
        // 95 steps is the whole reveal: 55 before the first control, 5 for each of six controls,
        // and 10 more until kOpen.
        Open();
        Step(95);
        EXPECT_EQ(mDialog->mState, MvProfileDialog::kOpen);
        // Cleared so that sound checks count only the test's own clicks.
        mHost.mApp.mPlayed.clear();
        return *mDialog;
    }
    Strings Lines() { return mDialog->mList->mLines; }
    int Selected() { return mDialog->mList->mSelectIdx; }
    // A dialog of another type comes back as null, just like a missing one, so callers' null
    // checks catch both.
    template <class D = FrameworkX::Dialog> D* Dialog(int id)
    {
        return dynamic_cast<D*>(mHost.mApp.FindDialog(id));
    }
    // Types the text into the open entry dialog (replacing its selected
    // text) and answers it.
    void Enter(int dialogId, const std::string& typed, int answer = 1000)
    {
        // A failed ASSERT leaves only this helper, and the calling test carries on. Answer 1000 is
        // OK and 1001 cancels.
        auto* entry = Dialog<XeEntryDialog>(dialogId);
        ASSERT_NE(entry, nullptr) << dialogId;
        for (char c : typed)
            entry->mEdit->CharTyped(c);
        entry->ButtonClicked(answer);
    }
    void Answer(int dialogId, int answer)
    {
        FrameworkX::Dialog* d = Dialog(dialogId);
        ASSERT_NE(d, nullptr) << dialogId;
        d->ButtonClicked(answer);
    }
    bool HandedOver()
    {
        // The dialog counts as handed over once the application holds it for deferred deletion.
        for (const auto& entry : mHost.mApp.mDeferredDeletes)
            if (entry.second == mDialog)
                return true;
        return false;
    }

    // Declared before mDialog, and members go only after the fixture's destructor body, so the
    // dialog is deleted while its host still exists.
    ProfileHost mHost;
    FrameworkX::Widget mRoot;
    MvProfileDialog* mDialog = nullptr;
};

// Builds the dialog from three players without stepping it and checks the controls, their hidden
// and disabled start, the centred layout and the selected line.
TEST_F(ProfileDialog, BuildsHiddenControlsAndLaysThemOutInTheCentredBox)
{
    mHost.AddPlayers({"Cleo", "Ash", "Bo"}, "Bo");
    MvProfileDialog& d = Open();

    // In order: header, list, then New, Remove player, Rename and Done with ids 1 to 4.
    ASSERT_EQ(d.mControls.size(), 6u);
    EXPECT_EQ(d.mPriority, 1);
    EXPECT_EQ(static_cast<VuTextWidget*>(d.mControls[0])->mText, "Players");
    EXPECT_EQ(d.mControls[1], d.mList);
    const FrameworkX::DialogButton* buttons[] = {d.mNewButton, d.mDeleteButton, d.mRenameButton,
                                                 d.mDoneButton};
    const char* labels[] = {"New", "Remove player", "Rename", "Done"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(d.mControls[size_t(2 + i)], buttons[i]);
        EXPECT_EQ(buttons[i]->mId, 1 + i);
        EXPECT_EQ(buttons[i]->mLabel, labels[i]);
        EXPECT_EQ(buttons[i]->mDownCel, Rect(0, 60, 90, 30));
    }
    for (FrameworkX::Widget* control : d.mControls)
    {
        EXPECT_FALSE(control->mVisible);
        EXPECT_TRUE(control->mDisabled);
    }
    // The scroll bar is the list's, a child but not a control.
    EXPECT_EQ(d.mList->mScrollbar, d.mScrollbar);
    EXPECT_EQ(d.mScrollbar->mParent, &d);

    // Box at (282, 129), 460 x 510. The widest label (130) is wider than a
    // button cel (90): buttons are 130 + 36 wide and fill the body.
    struct Case
    {
        const char* name;
        FrameworkX::Widget* widget;
        Rect bounds;
    };
    // The header's 70 and the widest label's 130 match 10 pixels for each of the 7 characters of
    // "Players" and the 13 of "Remove player". Box left 282 plus (460 - 280) / 2 = 372 for the
    // list; buttons at 282 + 54 = 336 and 336 + 166 + 20 = 522, leaving 54 at the right; rows 30
    // high, 10 apart.
    const Case cases[] = {
        {"header", d.mControls[0], {477, 166, 70, 20}},
        {"list", d.mList, {372, 226, 280, 208}},
        {"new", d.mNewButton, {336, 464, 166, 30}},
        {"delete", d.mDeleteButton, {522, 464, 166, 30}},
        {"rename", d.mRenameButton, {336, 504, 166, 30}},
        {"done", d.mDoneButton, {522, 504, 166, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.widget->GetBounds(), c.bounds) << c.name;

    // Names in byte order, the current player selected.
    EXPECT_EQ(Lines(), (Strings{"Ash", "Bo", "Cleo"}));
    EXPECT_EQ(Selected(), 1);
}

// A missing button font fails in the constructor. A missing box picture fails only in Open, so the
// box is fetched there.
TEST_F(ProfileDialog, MissingFontOrBoxPictureThrowsAndFreesWhatWasMade)
{
    mHost.AddPlayers({"Ash"}, "Ash");
    mHost.mApp.mResources->mFonts.erase("MV_FONT_DLG_BUTTON");
    // A null button picture is accepted; several tests build the dialog without one.
    EXPECT_THROW(MvProfileDialog(&mHost, nullptr), FrameworkX::ResourceManagerException);

    mHost.mApp.mResources->mFonts["MV_FONT_DLG_BUTTON"] = &mHost.mFont;
    mHost.mApp.mResources->mImages.erase("MV_IMG_INTF_DIALOG_BOX");
    MvProfileDialog dialog(&mHost, nullptr);
    dialog.Resize(0, 0, 1024, 768);
    EXPECT_THROW(dialog.Open(), FrameworkX::ResourceManagerException);
}

// Beyond ten players the current one is the top line, or the last ten show.
TEST_F(ProfileDialog, ScrollsToTheCurrentPlayer)
{
    struct Case
    {
        int players;
        int current;
        double top;
        bool scrollbar;
    };
    const Case cases[] = {
        {4, 3, 0, false}, {10, 9, 0, false}, {11, 0, 0, true}, {11, 10, 1, true},
        {15, 3, 3, true}, {15, 5, 5, true},  {15, 6, 5, true}, {15, 14, 5, true},
    };
    // A fresh host is made only when the player count changes. Each dialog is local to its
    // iteration, so it is gone before the host it uses can be replaced.
    std::unique_ptr<ProfileHost> host;
    Strings names;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.players) + " players, current " + std::to_string(c.current));
        if (int(names.size()) != c.players)
        {
            host = std::make_unique<ProfileHost>();
            names.clear();
            for (int i = 0; i < c.players; ++i)
                names.push_back("P" + std::string(i < 10 ? "0" : "") + std::to_string(i));
            host->AddPlayers(names, names[0]);
        }
        host->mProfiles.select_profile(names[size_t(c.current)]);
        MvProfileDialog d(host.get(), nullptr);
        d.Resize(0, 0, 1024, 768);
        d.Open();
        EXPECT_EQ(d.mList->mSelectIdx, c.current);
        EXPECT_DOUBLE_EQ(d.mList->mPosition, c.top);
        EXPECT_EQ(d.mScrollbar->mVisible, c.scrollbar);
    }
}

// After Open the dialog waits 55 updates, then shows and enables one control every 5 updates in
// list order, and reaches kOpen 10 updates after the last.
TEST_F(ProfileDialog, RevealsAControlEveryFiveUpdatesAndDoneClosesIt)
{
    mHost.AddPlayers({"Ash", "Bo"}, "Ash");
    MvProfileDialog& d = Open();
    Step(55);
    ASSERT_EQ(d.mState, MvProfileDialog::kRevealing);
    for (int shown = 1; shown <= 6; ++shown)
    {
        Step(5);
        EXPECT_TRUE(d.mControls[size_t(shown - 1)]->mVisible) << shown;
        EXPECT_FALSE(d.mControls[size_t(shown - 1)]->mDisabled) << shown;
        if (shown < 6)
        {
            EXPECT_FALSE(d.mControls[size_t(shown)]->mVisible) << shown;
        }
    }
    EXPECT_EQ(d.mState, MvProfileDialog::kRevealing);
    Step(10);
    EXPECT_EQ(d.mState, MvProfileDialog::kOpen);
    EXPECT_EQ(int(d.mBackdropAlpha.GetVal()), 160);

    // A click on a line selects it; Done makes that player current, saved.
    d.ListItemClicked(MvProfileDialog::kListId, 1, 1);
    // Index 7 is past the two lines, so the click is ignored and Bo stays selected.
    d.ListItemClicked(MvProfileDialog::kListId, 7, 1); // past the end
    EXPECT_EQ(Selected(), 1);
    mHost.mApp.mPlayed.clear();
    // Done plays the click sound and saves the selected player as current at once, before any
    // hiding step runs.
    d.ButtonClicked(MvProfileDialog::kDoneButton);
    EXPECT_EQ(mHost.mApp.mPlayed, std::vector<int>{0});
    EXPECT_EQ(d.mState, MvProfileDialog::kHiding);
    XeProfileManager stored;
    stored.load_profiles(mHost.ProfileDir(), "/");
    EXPECT_EQ(stored.get_current_name(), "Bo");

    // Done hides first, the header last, then the box closes.
    Step(5);
    EXPECT_FALSE(d.mDoneButton->mVisible);
    EXPECT_TRUE(d.mRenameButton->mVisible);
    Step(30);
    EXPECT_FALSE(d.mControls[0]->mVisible);
    Step(4);
    EXPECT_EQ(d.mState, MvProfileDialog::kHiding);
    Step(1);
    EXPECT_EQ(d.mState, MvProfileDialog::kWaitingForClose);
    Step(14);
    EXPECT_EQ(d.mState, MvProfileDialog::kWaitingForClose);
    Step(1);
    EXPECT_EQ(d.mState, MvProfileDialog::kRemoved);
    EXPECT_EQ(d.mParent, nullptr);
    EXPECT_TRUE(HandedOver());
}

// What a typed name becomes: the entry box keeps 16 characters, then every
// character but letters, digits, "_-." and space goes.
// What the cleaning changed, a name it left empty and a name another player
// has are told before the dialog closes; spaces at the ends go unsaid.
TEST_F(ProfileDialog, NewPlayerFromTheTypedName)
{
    struct Case
    {
        const char* typed;
        const char* made;   // empty: no player made
        const char* notice; // header | body; null: none
        const char* current;
    };
    // "/!ABCDEFGHIJKLMNOPQ" is cut to its first 16, "/!ABCDEFGHIJKLMN", and cleaning then drops
    // "/!", leaving 14 letters. Cutting alone, as in the 19-letter case, is not told. Typing an
    // existing name exactly makes that player current, though Taken is still told.
    const Case cases[] = {
        {"Mia Rose", "Mia Rose", nullptr, "Mia Rose"},
        {" Mia Rose ", "Mia Rose", nullptr, "Mia Rose"},
        {"An/na! Lee", "Anna Lee", "Changed|Now: Anna Lee", "Anna Lee"},
        {"Zo\xEB", "Zo", "Changed|Now: Zo", "Zo"}, // cp1252, as typed
        {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOP", nullptr, "ABCDEFGHIJKLMNOP"},
        {"/!ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMN", "Changed|Now: ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN"},
        {"!/!/", "", "Unusable|Nothing of it", "Zed"},
        {"", "", nullptr, "Zed"},
        {"ash", "", "Taken|Already: Ash.", "Zed"}, // another case of a player's name
        {"Ash", "", "Taken|Already: Ash.", "Ash"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        ProfileHost host;
        host.AddPlayers({"Ash", "Zed"}, "Zed");
        MvProfileDialog* d = new MvProfileDialog(&host, nullptr);
        mRoot.AddChild(d);
        d->Resize(0, 0, 1024, 768);
        d->Open();
        // Update alone, without UpdateF, is enough to reach kOpen here.
        for (int i = 0; i < 95; ++i)
            d->Update();
        d->ButtonClicked(MvProfileDialog::kNewButton);
        auto* entry = dynamic_cast<XeEntryDialog*>(host.mApp.FindDialog(7));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetEntryText(), "");
        for (char ch : std::string(c.typed))
            entry->mEdit->CharTyped(ch);
        entry->ButtonClicked(1000);

        const std::string made = c.made;
        Strings names{"Ash", "Zed"};
        Strings lines{"Ash", "Zed"};
        if (!made.empty())
        {
            names.push_back(made);
            std::sort(names.begin(), names.end());
            lines.push_back(made); // appended, not sorted
        }
        EXPECT_EQ(host.Names(), names);
        EXPECT_EQ(d->mList->mLines, lines);
        EXPECT_EQ(host.mProfiles.get_current_name(), c.current);
        if (!made.empty())
        {
            int hints = -1;
            XeXmlData::get_int(*host.mProfiles.get_current_profile(), "ShowHints", hints);
            EXPECT_NE(hints, -1) << "the new player gets the progress defaults";
            EXPECT_TRUE(platform::FileExists(host.ProfilePath(made)));
        }
        // OK closes the entry, and the profiles dialog in any case, once the
        // notice, if any, is answered.
        EXPECT_EQ(host.mApp.FindDialog(7), nullptr);
        // The dialog stays kOpen while a notice is up and starts hiding once it is answered.
        FrameworkX::Dialog* notice = host.mApp.FindDialog(MvProfileDialog::kNameNoticeDialog);
        if (c.notice)
        {
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->mHeader + "|" + notice->mLines, c.notice);
            EXPECT_EQ(d->mState, MvProfileDialog::kOpen);
            notice->ButtonClicked(1000);
            EXPECT_EQ(host.mApp.FindDialog(MvProfileDialog::kNameNoticeDialog), nullptr);
        }
        else
            EXPECT_EQ(notice, nullptr);
        EXPECT_EQ(d->mState, MvProfileDialog::kHiding);
        EXPECT_EQ(d->mShown, 5);
        // Two click sounds, plus one more when a notice is answered.
        EXPECT_EQ(host.mApp.mPlayed, (std::vector<int>(c.notice ? 3 : 2, 0)));
        mRoot.RemoveChild(d);
        delete d;
    }
}

// Answer 1001 cancels either entry, and the dialog stays open with no dialog left behind.
TEST_F(ProfileDialog, CancelledEntriesChangeNothing)
{
    mHost.AddPlayers({"Ash", "Bo"}, "Ash");
    MvProfileDialog& d = OpenFully();
    d.ButtonClicked(MvProfileDialog::kNewButton);
    Enter(MvProfileDialog::kNewDialog, "Cat", 1001);
    d.ButtonClicked(MvProfileDialog::kRenameButton);
    Enter(MvProfileDialog::kRenameDialog, "Cat", 1001);
    EXPECT_EQ(mHost.Names(), (Strings{"Ash", "Bo"}));
    EXPECT_EQ(Lines(), (Strings{"Ash", "Bo"}));
    EXPECT_EQ(mHost.mApp.DialogCount(), 0);
    EXPECT_EQ(d.mState, MvProfileDialog::kOpen);
}

TEST_F(ProfileDialog, RenameChangesTheLineAndTheFileAndKeepsTheDialogOpen)
{
    mHost.AddPlayers({"Ash", "Bo"}, "Bo");
    const std::string oldFile = mHost.ProfilePath("Bo");
    MvProfileDialog& d = OpenFully();
    d.ButtonClicked(MvProfileDialog::kRenameButton);
    auto* entry = Dialog<XeEntryDialog>(MvProfileDialog::kRenameDialog);
    ASSERT_NE(entry, nullptr);
    // The entry starts with the current name, all of it selected, so typed text replaces it.
    EXPECT_EQ(entry->GetEntryText(), "Bo"); // all selected: typing replaces it
    Enter(MvProfileDialog::kRenameDialog, "Bo Ray!");

    EXPECT_EQ(Lines(), (Strings{"Ash", "Bo Ray"}));
    EXPECT_EQ(mHost.Names(), (Strings{"Ash", "Bo Ray"}));
    EXPECT_EQ(mHost.mProfiles.get_current_name(), "Bo Ray");
    // The profile file follows the new name, and the old one is removed.
    EXPECT_FALSE(platform::FileExists(oldFile));
    EXPECT_TRUE(platform::FileExists(mHost.ProfilePath("Bo Ray")));
    EXPECT_EQ(Dialog(MvProfileDialog::kRenameDialog), nullptr);
    // The "!" it lost is told; the dialog stays open after it.
    Answer(MvProfileDialog::kNameNoticeDialog, 1000);
    EXPECT_EQ(d.mState, MvProfileDialog::kOpen);

    // Done then selects the player under the new name.
    d.ListItemClicked(MvProfileDialog::kListId, 0, 1);
    d.ListItemClicked(MvProfileDialog::kListId, 1, 1);
    d.ButtonClicked(MvProfileDialog::kDoneButton);
    XeProfileManager stored;
    stored.load_profiles(mHost.ProfileDir(), "/");
    EXPECT_EQ(stored.get_current_name(), "Bo Ray");
}

// Players made in this run and never saved: the store learns its folder
// from a save before a file is moved.
TEST_F(ProfileDialog, RenameBeforeAnySaveWritesIntoTheProfileFolder)
{
    mHost.mProfiles.create_profile("Ash", false);
    mHost.mProfiles.create_profile("Bo", false);
    mHost.mProfiles.select_profile("Ash");
    ASSERT_TRUE(mHost.mProfiles.get_profile_folder().empty());
    MvProfileDialog& d = OpenFully();
    d.ListItemClicked(MvProfileDialog::kListId, 1, 1);
    d.ButtonClicked(MvProfileDialog::kRenameButton);
    Enter(MvProfileDialog::kRenameDialog, "Cy");
    EXPECT_EQ(mHost.Names(), (Strings{"Ash", "Cy"}));
    EXPECT_EQ(mHost.ProfileFiles(), (Strings{"Ash.xml", "Cy.xml"}));
}

// A rename onto another player's name (in any case) or to nothing is
// refused, and told: no line, name or file changes.
TEST_F(ProfileDialog, RenameRefusedOntoAnotherPlayerOrAnEmptyName)
{
    mHost.AddPlayers({"Ash", "Bo"}, "Bo");
    const Strings files = mHost.ProfileFiles();
    const std::string ashFile = xetest::ReadFileBytes(mHost.ProfilePath("Ash"));
    MvProfileDialog& d = OpenFully();
    struct Case
    {
        const char* typed;
        const char* notice; // header; null: none
    };
    const Case cases[] = {{"Ash", "Taken"}, {"ASH", "Taken"}, {"!!", "Unusable"}, {"Bo", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        d.ButtonClicked(MvProfileDialog::kRenameButton);
        Enter(MvProfileDialog::kRenameDialog, c.typed);
        EXPECT_EQ(Lines(), (Strings{"Ash", "Bo"}));
        EXPECT_EQ(mHost.Names(), (Strings{"Ash", "Bo"}));
        EXPECT_EQ(mHost.ProfileFiles(), files);
        EXPECT_EQ(Selected(), 1);
        EXPECT_EQ(Dialog(MvProfileDialog::kRenameDialog), nullptr);
        FrameworkX::Dialog* notice = Dialog(MvProfileDialog::kNameNoticeDialog);
        EXPECT_EQ(notice ? notice->mHeader : "none", c.notice ? c.notice : "none");
        if (notice)
            Answer(MvProfileDialog::kNameNoticeDialog, 1000);
        EXPECT_EQ(d.mState, MvProfileDialog::kOpen);
    }
    EXPECT_EQ(xetest::ReadFileBytes(mHost.ProfilePath("Ash")), ashFile);
}

// After a delete, the line that moves into the deleted index is selected, or the one above when
// the last line went. That player becomes current and is saved, even when the deleted player was
// not the current one.
TEST_F(ProfileDialog, DeleteSelectsTheNextLineOrTheOneAboveTheLast)
{
    struct Case
    {
        int selected;
        const char* gone;
        Strings left;
        int nowSelected;
        const char* current;
    };
    const Case cases[] = {
        {2, "Cy", {"Ash", "Bo"}, 1, "Bo"}, // the last line: the one above
        {0, "Ash", {"Bo", "Cy"}, 0, "Bo"}, // the line that moves up
        {1, "Bo", {"Ash", "Cy"}, 1, "Cy"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gone);
        ProfileHost host;
        host.AddPlayers({"Ash", "Bo", "Cy"}, "Ash");
        const std::string profileFile = host.ProfilePath(c.gone);
        const std::string saveFile = host.SavePath(c.gone);
        // Clicks are sent straight to ButtonClicked, so the controls being still hidden and
        // disabled right after Open does not stop them.
        MvProfileDialog d(&host, nullptr);
        d.Resize(0, 0, 1024, 768);
        d.Open();
        d.ListItemClicked(MvProfileDialog::kListId, c.selected, 1);
        d.ButtonClicked(MvProfileDialog::kDeleteButton);
        // With more than one player, Delete asks a two-button question; 1000 confirms it.
        auto* question = dynamic_cast<XeThreeWayDialog*>(host.mApp.FindDialog(9));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->mButtonKind, XeThreeWayDialog::KIND_TWO);
        question->ButtonClicked(1000);

        EXPECT_EQ(d.mList->mLines, c.left);
        EXPECT_EQ(d.mList->mSelectIdx, c.nowSelected);
        EXPECT_EQ(host.Names(), c.left);
        EXPECT_EQ(host.mProfiles.get_current_name(), c.current);
        EXPECT_FALSE(platform::FileExists(profileFile));
        // The deleted player's level save goes with its profile file.
        EXPECT_FALSE(platform::FileExists(saveFile));
        for (const std::string& name : c.left)
        {
            EXPECT_TRUE(platform::FileExists(host.ProfilePath(name))) << name;
            EXPECT_TRUE(platform::FileExists(host.SavePath(name))) << name;
        }
        EXPECT_EQ(host.mApp.FindDialog(9), nullptr);
        XeProfileManager stored;
        stored.load_profiles(host.ProfileDir(), "/");
        EXPECT_EQ(stored.get_current_name(), c.current);
    }
}

// Answer 1001 keeps every player. With a single player, Delete shows a one-button message instead
// of the question, and nothing is removed.
TEST_F(ProfileDialog, DeleteAnsweredNoOrOfTheOnlyPlayerDeletesNothing)
{
    mHost.AddPlayers({"Ash", "Bo"}, "Bo");
    MvProfileDialog& d = OpenFully();
    d.ButtonClicked(MvProfileDialog::kDeleteButton);
    Answer(MvProfileDialog::kDeleteDialog, 1001);
    EXPECT_EQ(Lines(), (Strings{"Ash", "Bo"}));
    EXPECT_EQ(mHost.Names(), (Strings{"Ash", "Bo"}));
    EXPECT_EQ(mHost.mApp.DialogCount(), 0);

    ProfileHost single;
    single.AddPlayers({"Ash"}, "Ash");
    MvProfileDialog only(&single, nullptr);
    only.Resize(0, 0, 1024, 768);
    only.Open();
    only.ButtonClicked(MvProfileDialog::kDeleteButton);
    EXPECT_EQ(single.mApp.FindDialog(MvProfileDialog::kDeleteDialog), nullptr);
    auto* message = dynamic_cast<XeThreeWayDialog*>(
        single.mApp.FindDialog(MvProfileDialog::kCannotDeleteDialog));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->mButtonKind, XeThreeWayDialog::KIND_ONE);
    message->ButtonClicked(1000);
    EXPECT_EQ(single.mApp.DialogCount(), 0);
    EXPECT_EQ(only.mList->mLines, Strings{"Ash"});
    EXPECT_EQ(single.Names(), Strings{"Ash"});
    EXPECT_TRUE(platform::FileExists(single.ProfilePath("Ash")));
    EXPECT_TRUE(platform::FileExists(single.SavePath("Ash")));
}

// New, Delete and Rename stayed usable for 20, 15 and 10 updates after Done;
// a click then opened a dialog that answered into the deleted dialog.
TEST_F(ProfileDialog, AClosingDialogAnswersNoClickAndTakesItsDialogsWithIt)
{
    mHost.AddPlayers({"Ash"}, "Ash");
    // Both ways into kHiding, Done and a new player entered, are checked: on every step until the
    // state changes, all six controls must stay disabled.
    for (bool byNewPlayer : {false, true})
    {
        SCOPED_TRACE(byNewPlayer ? "new player" : "done");
        MvProfileDialog& d = OpenFully();
        if (byNewPlayer)
        {
            d.ButtonClicked(MvProfileDialog::kNewButton);
            Enter(MvProfileDialog::kNewDialog, "Bo");
        }
        else
            d.ButtonClicked(MvProfileDialog::kDoneButton);
        ASSERT_EQ(d.mState, MvProfileDialog::kHiding);
        while (d.mState == MvProfileDialog::kHiding)
        {
            for (FrameworkX::Widget* control : d.mControls)
                ASSERT_TRUE(control->mDisabled) << "timer " << d.mTimer;
            Step();
        }
        // Deleted by hand, whatever its state, and mDialog cleared so neither the next OpenFully
        // nor the fixture's destructor frees it again.
        mRoot.RemoveChild(mDialog);
        delete mDialog;
        mDialog = nullptr;
    }

    // Each dialog it opened, still open as it goes, goes with it.
    struct Case
    {
        int button;
        int dialogId;
    };
    // Bo, made in the loop above, gives two players, so Delete opens its question rather than the
    // cannot-delete message.
    const Case cases[] = {
        {MvProfileDialog::kNewButton, MvProfileDialog::kNewDialog},
        {MvProfileDialog::kRenameButton, MvProfileDialog::kRenameDialog},
        {MvProfileDialog::kDeleteButton, MvProfileDialog::kDeleteDialog}, // two players now
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dialogId);
        OpenFully().ButtonClicked(c.button);
        ASSERT_NE(Dialog(c.dialogId), nullptr);
        mRoot.RemoveChild(mDialog);
        delete mDialog;
        mDialog = nullptr;
        EXPECT_EQ(Dialog(c.dialogId), nullptr);
    }
    ProfileHost single;
    single.AddPlayers({"Ash"}, "Ash");
    {
        MvProfileDialog only(&single, nullptr);
        only.Resize(0, 0, 1024, 768);
        only.Open();
        only.ButtonClicked(MvProfileDialog::kDeleteButton);
        ASSERT_NE(single.mApp.FindDialog(MvProfileDialog::kCannotDeleteDialog), nullptr);
        // One of the same id asked by someone else stays.
        MakeOkDlg(single, "Other", "Asked elsewhere", MvProfileDialog::kNewDialog, nullptr);
    }
    EXPECT_EQ(single.mApp.FindDialog(MvProfileDialog::kCannotDeleteDialog), nullptr);
    EXPECT_NE(single.mApp.FindDialog(MvProfileDialog::kNewDialog), nullptr);
}

// With the selection at -1, or at 2, past the two lines, Delete, Rename and Done open nothing and
// save nothing, and answers sent straight to DialogButtonClicked are ignored too.
TEST_F(ProfileDialog, ButtonsButNewDoNothingWithoutASelectedLine)
{
    mHost.AddPlayers({"Ash", "Bo"}, "Bo");
    MvProfileDialog& d = OpenFully();
    const int saves = mHost.mSaves;
    for (int selection : {-1, 2})
    {
        d.mList->SetSelect(selection);
        for (int id : {MvProfileDialog::kDeleteButton, MvProfileDialog::kRenameButton,
                       MvProfileDialog::kDoneButton})
            d.ButtonClicked(id);
        // Answers arriving without a selection change nothing either.
        d.DialogButtonClicked(MvProfileDialog::kDeleteDialog, 1000);
        d.DialogButtonClicked(MvProfileDialog::kRenameDialog, 1000);
    }
    EXPECT_EQ(mHost.mApp.DialogCount(), 0);
    EXPECT_EQ(d.mState, MvProfileDialog::kOpen);
    EXPECT_EQ(mHost.mSaves, saves);
    EXPECT_EQ(Lines(), (Strings{"Ash", "Bo"}));
    EXPECT_EQ(mHost.Names(), (Strings{"Ash", "Bo"}));
    EXPECT_EQ(mHost.mProfiles.get_current_name(), "Bo");
}

// Profiles read from a folder a player can edit: files that are no profile
// stay untouched, a name of only disallowed characters still works, and a
// level save file named outside the save folder is never deleted.
TEST_F(ProfileDialog, ProfileFolderWithUnreadableFilesAndOddNames)
{
    const std::string dir = mHost.ProfileDir();
    xetest::WriteFileBytes(dir + "/broken.xml", "<XE_PLAYER_DATA><Name");
    xetest::WriteFileBytes(dir + "/empty.xml", "");
    xetest::WriteFileBytes(dir + "/noname.xml", "<XE_PLAYER_DATA><SaveName Value=\"noname.xml\"/>"
                                                "</XE_PLAYER_DATA>");
    xetest::WriteFileBytes(mHost.mDir / "victim.xml", "keep");
    xetest::WriteFileBytes(dir + "/odd.xml", "<XE_PLAYER_DATA><Name Value=\"#?*\"/>"
                                             "<SaveName Value=\"odd.xml\"/>"
                                             "<SaveGameFile Value=\"../victim.xml\"/>"
                                             "<IsCurrent Value=\"1\"/></XE_PLAYER_DATA>");
    xetest::WriteFileBytes(dir + "/zed.xml", "<XE_PLAYER_DATA><Name Value=\"Zed\"/>"
                                             "<SaveName Value=\"zed.xml\"/>"
                                             "<SaveGameFile Value=\"ZedSave.xml\"/>"
                                             "</XE_PLAYER_DATA>");
    mHost.mProfiles.load_profiles(dir, "/");

    MvProfileDialog& d = OpenFully();
    // "#?*" sorts before "Zed" because '#' is below 'Z'. It is selected because its file marks it
    // current.
    EXPECT_EQ(Lines(), (Strings{"#?*", "Zed"}));
    EXPECT_EQ(Selected(), 0);
    d.ButtonClicked(MvProfileDialog::kDeleteButton);
    Answer(MvProfileDialog::kDeleteDialog, 1000);
    EXPECT_EQ(Lines(), Strings{"Zed"});
    EXPECT_EQ(mHost.mProfiles.get_current_name(), "Zed");
    EXPECT_EQ(xetest::ReadFileBytes(mHost.mDir / "victim.xml"), "keep");
    for (const char* file : {"broken.xml", "empty.xml", "noname.xml", "zed.xml"})
        EXPECT_TRUE(platform::FileExists(dir + "/" + file)) << file;
    // Only the deleted player's own profile file is removed.
    EXPECT_FALSE(platform::FileExists(dir + "/odd.xml"));

    // A new name of only disallowed characters makes nobody.
    d.ButtonClicked(MvProfileDialog::kNewButton);
    // Every character is disallowed, so cleaning leaves nothing and no player is made.
    Enter(MvProfileDialog::kNewDialog, "#?*");
    EXPECT_EQ(mHost.Names(), Strings{"Zed"});
}

} // namespace
