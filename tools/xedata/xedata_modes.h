#pragma once
// The modes of the xedata developer program. Each takes the arguments after
// its name and returns the exit status; 2 means the arguments were wrong and
// the usage text is shown.

#include <string>
#include <vector>

// xedata profiles <folder> <command> [args]
int RunProfilesMode(const std::vector<std::string>& args);
// xedata stage <in.xml> [-o out.xml] [-n element-name]
int RunStageMode(const std::vector<std::string>& args);
// xedata load <program folder> [--dump dialogs|books|credits|puzzles|stages]
int RunLoadMode(const std::vector<std::string>& args);
