#include "level/xe_game_object_host.h"

namespace
{
MvGameObjectHost* gObjectHost = nullptr;
}

MvGameObjectHost* GetGameObjectHost()
{
    return gObjectHost;
}

void SetGameObjectHost(MvGameObjectHost* host)
{
    gObjectHost = host;
}
