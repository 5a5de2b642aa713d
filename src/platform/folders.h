#pragma once
// Per-user folders and the program's own location. Folders come back without a
// trailing separator; the game adds "Xenthora/MorvessaTn" below the user ones.

#include <string>

namespace platform
{

// $XDG_DATA_HOME, else ~/.local/share; empty when neither is set.
std::string UserDataFolder();
// $XDG_CONFIG_HOME, else ~/.config; empty when neither is set.
std::string UserConfigFolder();
// $XDG_RUNTIME_DIR when it is set and a folder; empty otherwise.
std::string RuntimeFolder();
// Folder of the running executable; empty when it cannot be found.
std::string ProgramFolder();

int ProcessId();

// The login name of the effective user, else $USER; empty when neither is
// known. While an override is set (the test driver's user), that name.
std::string UserName();
// An empty name removes the override.
void SetUserNameOverride(const std::string& name);

} // namespace platform
