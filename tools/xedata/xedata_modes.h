#pragma once
// The modes of the xedata program. Each takes the arguments after its name
// and answers the process exit code: 0 done, 1 failed, 2 bad arguments.

#include <string>
#include <vector>

// xedata stage <in.xml> [-o out.xml] [-n element-name]
int RunStageMode(const std::vector<std::string>& args);
