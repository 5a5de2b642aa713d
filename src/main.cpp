// Program entry. The command line is ignored: automation uses environment
// variables.
#include "app/engine/xe_game_main.h"
#include "platform/sanitizer_excuses.h"

int main()
{
    return XeGameMain();
}
