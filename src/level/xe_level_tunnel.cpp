/*
 * Gives the teleport tunnel its view of the level: the size comes from the level's own fields,
 * snapshots draw the level's scene and overlay, and pictures come from the application's resource
 * manager. Every call goes through mLevel, which must outlive this view.
 */
#include "level/xe_level_tunnel.h"

#include "app/core/xe_log.h"
#include "app/framework/xe_app_base.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "resources/xe_resource_manager.h"

#include <exception>
#include <vector>

void XeLevelTunnelView::PrepareTables(FrameworkX::ResourceManager& resources, int width, int height)
{
    FrameworkX::SharedImageHandle walls = resources.FindLoadedImage(kWalls2D);
    MvTeleportTunnel::TablesFor(width, height, walls.GetImage());
}

int XeLevelTunnelView::TunnelWidth()
{
    return mLevel->mWidth;
}

int XeLevelTunnelView::TunnelHeight()
{
    return mLevel->mHeight;
}

void XeLevelTunnelView::DrawTunnelSnapshot(FrameworkX::Graphics* g)
{
    // Drawing sorts the carried objects in place; a picture taken between
    // frames leaves them in the order the level keeps (and saves) them.
    const std::vector<MorvessaObject*> carried = mLevel->mObjs;
    // Overlay after scene, so the overlay lies on top in the snapshot.
    mLevel->DrawScene(g);
    mLevel->DrawOverlay(g);
    mLevel->mObjs = carried;
}

MvTunnelPictures* XeLevelTunnelView::TunnelPictures()
{
    return mLevel->mGobj->LevelTunnelPictures();
}

FrameworkX::SharedImageHandle XeLevelTunnelView::TunnelImage(const std::string& id)
{
    FrameworkX::ResourceManager* resources = mLevel->mGobj->LevelApp().mResourceManager.get();
    // Without a resource manager the tunnel gets an empty handle, and nothing is logged.
    if (!resources)
        return {};
    try
    {
        return resources->GetImageOrThrow(id);
    }
    catch (const std::exception& e)
    {
        mLevel->mGobj->LevelLog().WriteString("XeLevelPlayData :: UpdateInit(): no tunnel image " +
                                              id + ": " + e.what() + "\n");
        return {};
    }
}
