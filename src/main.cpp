// Program entry. The application object takes over here once it exists; until
// then the program reports which parts of the engine are in place.
#include <cstdio>

int main()
{
    std::printf("Morvessa: the engine's foundation is built (platform layer, core helpers, "
                "value types).\nThe game itself cannot start yet: the title screen is not "
                "in place.\n");
    return 0;
}
