// The loading thread's game side: the body that loads the queued groups one
// entry at a time (a stage's pictures ready to draw), and then builds what a
// level's start would otherwise compute; the hand-over to the title screen
// on the main thread, and the queueing of a stage's group. The thread's
// flags and counters are atomics of the framework; the queue is only
// touched by the main thread while no thread runs.

#include "app/engine/xe_gobj.h"

#include "app/core/xe_common.h"
#include "app/engine/xe_title_screen.h"
#include "gamedata/levelsave/xe_level_save.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_shared_image.h"
#include "level/xe_level_tunnel.h"
#include "puzzles/boards/mv_battle_widget.h"
#include "resources/xe_resource_manager.h"
#include "screens/mv_menu.h"
#include "screens/mv_menu_groups.h"

#include <stdexcept>

namespace
{

// The scene's pictures drawn into another picture (the tunnel's snapshot, a
// copy of the screen under a dialog) are read through run lengths, opaque
// ones too, which the screen draws without: the stage's own are made here,
// not at the first door. Pictures of other groups may be on screen now.
void PrepareSceneRuns(FrameworkX::ResourceManager& resources, const MvStage& stage,
                      const std::string& group)
{
    for (const auto& location : stage.mLocations)
        for (const auto& object : location->mObjects)
        {
            if (object->mSmallImage.empty())
                continue;
            const FrameworkX::SharedImageHandle handle =
                resources.FindLoadedImage(object->mSmallImage, group);
            FrameworkX::MemoryImage* image = handle.GetImage();
            if (image && !image->mVolatile)
                image->GetRLAlpha();
        }
}

} // namespace

void XeGobj::LoadingThreadProc()
{
    mLog.WriteFormat("XeGobj :: LoadingThreadProc(): %s\n", "Waiting for Titlescreen");
    // Opening a music file takes the main thread long enough to drop
    // frames; the logos leave time for it here.
    if (!mStageLoading)
        for (const std::string& name : mMusicAhead)
        {
            if (mShutdown)
                return;
            mDataManager.PrepareMusic(name);
        }
    mLoadingEvent.Wait();
    // A close that released the wait ends the pass before any work.
    if (mShutdown)
        return;
    // A stage's pictures are all drawn soon, and so are the common ones (the
    // boxes, the journal, the movies' border) and the menu's of every
    // weather of the queued time of day; most of the other start-up pictures
    // never are, and their forms would only take memory.
    if (mStageLoading)
        FrameworkX::ResourceManager::PrepareForDrawingOnThisThread(true);
    else
        FrameworkX::ResourceManager::PrepareForDrawingOnThisThreadIf(
            [](const std::string& group, const std::string& id) {
                return group == "Common" ||
                       (MvMenuIsMenuGroup(group) && MvMenu::DrawsInEveryScene(id));
            });

    for (size_t i = 0; i < mLoadingGroups.size(); ++i)
    {
        const std::string group = mLoadingGroups[i];
        mLog.WriteFormat("XeGobj :: LoadingThreadProc(): Starting to Load %s\n", group.c_str());
        mResourceManager->StartGroup(group);
        while (mResourceManager->LoadNextInGroup())
        {
            ++mCompletedLoadingThreadTasks;
            if (mShutdown)
                return;
        }
        if (mResourceManager->HasFailed())
        {
            std::string dump;
            mResourceManager->DumpGroup(dump);
            mLog.WriteString("XeGobj :: LoadingThreadProc(): Resource Loading Failed! Resgroup "
                             "Dump:\n" +
                             dump + "\n");
            // Queued: the main thread shows it before it closes.
            ShowResourceError(false);
            mCloseRequested = true;
            return;
        }
        if (mShutdown)
            return;
        mLog.WriteFormat("XeGobj :: LoadingThreadProc(): %s Resource Loaded\n", group.c_str());
    }
    XeLevelTunnelView::PrepareTables(*mResourceManager, mWidth, mHeight);
    if (mStageLoading)
    {
        mTunnelPictures.Prepare(mWidth, mHeight);
        const auto& stages = mDataManager.Stages();
        if (!Is3DActive() && mLoadedStage >= 0 && size_t(mLoadedStage) < stages.size())
            for (const std::string& group : mLoadingGroups)
                PrepareSceneRuns(*mResourceManager, *stages[size_t(mLoadedStage)], group);
        // The battle's first update would otherwise open its music.
        for (const std::string& group : mLoadingGroups)
            for (const std::string& name :
                 MvBattleWidget::MusicAheadOfGroup(*mResourceManager, group))
            {
                if (mShutdown)
                    return;
                mDataManager.PrepareMusic(name);
            }
    }
    mLoadingDone = true;
}

void XeGobj::LoadingThreadCompleted()
{
    mLog.WriteFormat("XeGobj :: LoadingThreadCompleted(): %s\n",
                     "Called LumoAppBase::LoadingThreadCompleted()");
    if (mStageLoading && mLoadingDone)
        return;
    if (mCloseRequested || mTscr == nullptr)
        return;
    mTscr->LoadingComplete();
    mLog.WriteFormat("XeGobj :: LoadingThreadCompleted(): %s\n", "Called mTscr->LoadingComplete()");
}

void XeGobj::LoadStage()
{
    int stage = 0;
    if (XeXmlData::get_int(mCfg, "LoadStage", stage) != XeXmlData::kRead)
    {
        stage = 0;
        // No profile at all (a fresh install with "LoadStage" removed) reads 0.
        // A stage the game does not have would end Play in an error at every
        // try, so it is mended here, before the level reads it.
        if (TiXmlDocument* profile = mProfileManager.get_current_profile())
        {
            RepairCurrentStage(*profile, static_cast<int>(mDataManager.Stages().size()),
                               [&]
                               {
                                   return SavedStageIndex(GetCurrentSaveGameFilePath(
                                                              mProfileManager, LevelSaveFolder()),
                                                          mDataManager.Stages());
                               });
            XeXmlData::get_int(*profile, "CurrentStage", stage);
        }
    }

    mLoadedStage = stage;
    mLoadingGroups.clear();
    mLoadingGroups.push_back(FrameworkX::FormatString("Stage%d", stage));
    mLoadingEvent.Set();

    mLoadingThreadStarted = false;
    mLoadingThreadDone = false;
    mLoadingCompletionHandled = false;
    mNumLoadingThreadTasks = 0;
    mCompletedLoadingThreadTasks = 0;
    int count = 0;
    for (const std::string& group : mLoadingGroups)
        count += mResourceManager->CountGroupResources(group);
    mNumLoadingThreadTasks = count;
    mStageLoading = true;
    mLoadingDone = false;
    RestartLoadingThread();
}

void XeGobj::UnloadStage(int stage)
{
    mResourceManager->UnloadGroup(FrameworkX::FormatString("Stage%d", stage));
    if (stage == mLoadedStage)
        mLoadedStage = -1;
}

void XeGobj::UnloadLoadedStage()
{
    if (mLoadedStage >= 0)
        UnloadStage(mLoadedStage);
}

void XeLoadResourceGroup(FrameworkX::LumoAppBase* app, const std::string& group)
{
    if (!app->mResourceManager->LoadGroup(group))
        throw std::runtime_error("XeLoadResourceGroup(): Loading resource group " + group +
                                 " Failed: " + "Unable to load resources!");
}
