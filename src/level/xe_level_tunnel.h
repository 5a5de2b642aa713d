#pragma once
// The level as its teleport tunnel sees it: the level widget's size, the
// scene and overlay drawn into the tunnel's snapshot, and the tunnel's
// pictures from the application's resources.

#include "level/mv_teleport_tunnel.h"

class XeLevelPlayData;

class XeLevelTunnelView : public MvTunnelHost
{
public:
    explicit XeLevelTunnelView(XeLevelPlayData* level) : mLevel(level) {}

    int TunnelWidth() override;
    int TunnelHeight() override;
    void DrawTunnelSnapshot(FrameworkX::Graphics* g) override;
    // A picture the resources lack is logged; the tunnel goes without it.
    FrameworkX::SharedImageHandle TunnelImage(const std::string& id) override;

private:
    XeLevelPlayData* mLevel;
};
