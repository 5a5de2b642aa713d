#pragma once
// What the script handles and the particle emitters need of the application:
// the resource manager in which they look ids up, and the run log for the
// data faults they mend. The application selects both when it starts (tests
// select their own); until then every lookup fails as for an unknown id and
// log lines go to the debug output.

#include <string>

namespace FrameworkX
{
class ResourceManager;
} // namespace FrameworkX

FrameworkX::ResourceManager* GetHandleResourceManager();
void SetHandleResourceManager(FrameworkX::ResourceManager* manager);

using ToolkitLogSink = void (*)(const std::string& line);
// Null selects the debug output again.
void SetToolkitLogSink(ToolkitLogSink sink);
// One line, without its line end.
void ToolkitLog(const std::string& line);
