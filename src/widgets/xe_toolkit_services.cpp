#include "widgets/xe_toolkit_services.h"

#include "app/core/xe_common.h"

#include <atomic>

namespace
{

// Handles and emitters live on the main thread; the log may be written from
// the loading thread too, so its sink is atomic.
FrameworkX::ResourceManager* gHandleResources = nullptr;

void ToDebugOutput(const std::string& line)
{
    FrameworkX::DebugPrintf("%s\n", line.c_str());
}

std::atomic<ToolkitLogSink> gLogSink{&ToDebugOutput};

} // namespace

FrameworkX::ResourceManager* GetHandleResourceManager()
{
    return gHandleResources;
}

void SetHandleResourceManager(FrameworkX::ResourceManager* manager)
{
    gHandleResources = manager;
}

void SetToolkitLogSink(ToolkitLogSink sink)
{
    gLogSink.store(sink ? sink : &ToDebugOutput);
}

void ToolkitLog(const std::string& line)
{
    gLogSink.load()(line);
}
