// Program entry. The game's application object takes over here once it
// exists; until then the program says what is in place and how to see it.
#include <cstdio>

int main()
{
    std::printf(
        "Morvessa: the engine is being built from the bottom up.\n"
        "In place: platform layer, images and the software rasteriser, display and drawing,\n"
        "resources and archive, fonts and text, sound and music, widgets, and the framework\n"
        "application with its main loop.\n"
        "The game itself cannot start yet: the title screen and the game's application object\n"
        "are not in place. To see what runs, try the programs beside this one, e.g.\n"
        "  testcard card.png, textpage -C game -o page.png, widgetdemo, sounddemo, framedemo\n");
    return 0;
}
