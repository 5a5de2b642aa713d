#pragma once
// Auto-reset event that releases the loading thread: a signal given before
// anyone waits is kept, and one signal releases exactly one waiter.

#include "platform/threads.h"

#include <cstdint>

class XeEvent
{
public:
    XeEvent() = default;
    XeEvent(const XeEvent&) = delete;
    XeEvent& operator=(const XeEvent&) = delete;

    void Set() { mEvent.Signal(); }
    void Wait() { mEvent.Wait(); }
    // True when signalled within ms milliseconds.
    bool WaitFor(uint32_t ms) { return mEvent.WaitFor(ms); }

private:
    platform::AutoResetEvent mEvent;
};
