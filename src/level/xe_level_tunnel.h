#pragma once
// The level as its teleport tunnel sees it: the level widget's size, the
// scene and overlay drawn into the tunnel's snapshot, and the tunnel's
// pictures from the application's resources.

#include "level/mv_teleport_tunnel.h"

namespace FrameworkX
{
class ResourceManager;
}
class XeLevelPlayData;

class XeLevelTunnelView : public MvTunnelHost
{
public:
    // The picture the 2D tunnel flies through.
    static constexpr const char* kWalls2D = "MV_IMG_CMN_TunnelWalls2D";

    explicit XeLevelTunnelView(XeLevelPlayData* level) : mLevel(level) {}

    // Builds the tunnel's tables for a level of this size once its walls are
    // loaded: they take tens of milliseconds, which the loading thread spends
    // instead of a level's first update. Nothing while the walls are not
    // loaded.
    static void PrepareTables(FrameworkX::ResourceManager& resources, int width, int height);

    int TunnelWidth() override;
    int TunnelHeight() override;
    void DrawTunnelSnapshot(FrameworkX::Graphics* g) override;
    // A picture the resources lack is logged; the tunnel goes without it.
    FrameworkX::SharedImageHandle TunnelImage(const std::string& id) override;
    // The application's.
    MvTunnelPictures* TunnelPictures() override;

private:
    XeLevelPlayData* mLevel;
};
