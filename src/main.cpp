// Program entry. The command line is ignored: automation uses environment
// variables.
#include "app/engine/xe_game_main.h"
#include "platform/crash.h"
#include "platform/sanitizer_excuses.h"

int main()
{
    // Before the application object: a crash while it is built is reported too.
    platform::InstallCrashHandler();
    return XeGameMain();
}
