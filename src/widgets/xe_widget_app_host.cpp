/*
 * Selects which WidgetAppHost the widgets call, and implements the built-in host's deferred
 * deletion and its empty main-loop step. GetWidgetAppHost returns the host given to
 * SetWidgetAppHost, else a function-local static DefaultWidgetAppHost made on first use;
 * RemoveAndDeferDelete detaches a widget from its parent and then hands it to whichever host that
 * is.
 */
#include "widgets/xe_widget_app_host.h"

#include "widgets/xe_widget.h"

#include <algorithm>

namespace FrameworkX
{

namespace
{

WidgetAppHost* gSelectedHost = nullptr;

} // namespace

DefaultWidgetAppHost::~DefaultWidgetAppHost()
{
    FlushDeferredDeletes();
}

void DefaultWidgetAppHost::DeferWidgetDelete(Widget* widget)
{
    if (widget && std::find(mDeferred.begin(), mDeferred.end(), widget) == mDeferred.end())
        mDeferred.push_back(widget);
}

void DefaultWidgetAppHost::FlushDeferredDeletes()
{
    // A destructor may defer more widgets; take the list first.
    while (!mDeferred.empty())
    {
        std::vector<Widget*> batch;
        // Swapping empties mDeferred before any delete runs, so widgets deferred by a destructor
        // land in a fresh list and are deleted on the next pass of the loop, not lost or deleted
        // twice.
        batch.swap(mDeferred);
        for (Widget* w : batch)
            delete w;
    }
}

bool DefaultWidgetAppHost::AdvanceStep(bool* updated)
{
    // There is no main loop to step.
    if (updated)
        *updated = false;
    return false;
}

WidgetAppHost* GetWidgetAppHost()
{
    return gSelectedHost ? gSelectedHost : &GetDefaultWidgetAppHost();
}

void SetWidgetAppHost(WidgetAppHost* host)
{
    gSelectedHost = host;
}

void RemoveAndDeferDelete(Widget* widget)
{
    // The parent's RemoveChild runs the detach hooks while the widget is still alive; deletion
    // waits for the host.
    if (widget->mParent)
        widget->mParent->RemoveChild(widget);
    GetWidgetAppHost()->DeferWidgetDelete(widget);
}

DefaultWidgetAppHost& GetDefaultWidgetAppHost()
{
    static DefaultWidgetAppHost host;
    return host;
}

} // namespace FrameworkX
